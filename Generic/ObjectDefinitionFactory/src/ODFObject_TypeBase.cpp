#include "ODFObject_TypeBase.h"

#include "CAVariant.h"
#include "ODF_FormatJsonLines.h"
#include "ODF_TraceJsonText.h"
#include "ODF_TypeDescriptor.h"
#include "SignalType.h"
#include "TraceForced.h"

TYPED_OBJECT_DEFINE(ODFObject_TypeBase, TypedObject, SignalType::KIND_OTHER, "ODFObject_TypeBase")

ODFObject_TypeBase::ODFObject_TypeBase(const std::string& nameKey, const std::string& userCookie,
                                       uint32_t objectNumber)
    : mIdentity(nameKey)
{
    mIdentity.SetObjectId(0, objectNumber);
    mIdentity.SetUserCookie(userCookie);
}

void ODFObject_TypeBase::PopulateFromDefinition(const ODF_JsonNode& root, const ODF_ObjectIdentity& source)
{
    mIdentity.SetTypeName(GetTypeDescriptor().typeName());
    mIdentity.SetUserCookie(source.GetUserCookie());
    PopulateFromJson(root);
}

void ODFObject_TypeBase::ToVariant(CAVariant& object) const
{
    mIdentity.ToVariant(object);
    ContributeToVariant(object);
}

std::string ODFObject_TypeBase::ToJSONText() const
{
    CAVariant object(VARIANT_OBJECT);
    ToVariant(object);
    std::string text;
    object.ToJSON(text);
    return text;
}

std::vector<std::string> ODFObject_TypeBase::ToJSONLines() const
{
    return {ToJSONText()};
}

void ODFObject_TypeBase::DebugPrint() const
{
    TRACE_FORCE_STREAM("ODFObject_TypeBase:DebugPrint()");
    std::vector<std::string> lines;
    ODF_FormatJsonLines(ToJSONLines(), lines, false);
    ODF_TraceJsonText("created JSONText:", lines);
}

int32_t ODFObject_TypeBase::TestInterface(int32_t, std::vector<int32_t>&)
{
    TRACE_FORCE_STREAM(" TestInterface() not yet implemented for '" << GetTypeDescriptor().typeName() << "'.");
    return TEST_NOT_IMPLEMENTED;
}
