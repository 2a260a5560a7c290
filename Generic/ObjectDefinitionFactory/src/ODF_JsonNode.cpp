#include "ODF_JsonNode.h"

#include "CAVariant.h"
#include "DefaultFloatText.h"
#include "ODF_JsonKey.h"
#include "ODF_JsonReader.h"
#include "TextHelper.h"

#include <cmath>

ODF_JsonNode::ODF_JsonNode(ODF_JsonReader& reader)
    : mReader(&reader), mValue(&reader.root()), mPath{PathStep{&reader.root(), false, std::string(), false, 0}}
{
    Index();
}

ODF_JsonNode::ODF_JsonNode(ODF_JsonReader& reader, const std::vector<PathStep>& path)
    : mReader(&reader), mValue(path.empty() ? &reader.root() : path.back().value), mPath(path)
{
    if (mPath.empty())
    {
        mPath.push_back(PathStep{mValue, false, std::string(), false, 0});
    }
    Index();
}

ODF_JsonNode::ODF_JsonNode(const ODF_JsonNode& parent, PathStep step)
    : mReader(parent.mReader), mValue(step.value), mPath(parent.mPath)
{
    mPath.push_back(std::move(step));
    Index();
}

ODF_JsonNode::~ODF_JsonNode()
{
    if (mKind != VARIANT_OBJECT || !mStrict)
    {
        return;
    }
    for (const auto& [name, position] : mMemberPositions)
    {
        if (mUsed[static_cast<size_t>(position)] == 0)
        {
            Warning(WARNING_UNKNOWN_KEY, "unknown key \"" + name + "\"");
        }
    }
}

void ODF_JsonNode::Index()
{
    mKind = mValue->GetKind();
    if (mKind == VARIANT_OBJECT)
    {
        mMemberCount = mValue->MemberCount();
        int32_t position = 0;
        for (const auto& member : mValue->GetObject())
        {
            mMemberPositions[ToLower(member.first)] = position++;
        }
        mUsed.assign(mMemberCount, 0);
    }
    else if (mKind == VARIANT_VECTOR)
    {
        mElementCount = mValue->Size();
    }
}

bool ODF_JsonNode::IsPresent() const
{
    return mValue->GetKind() != VARIANT_EMPTY;
}

ODF_JsonNode ODF_JsonNode::Member(const ODF_JsonKey& key) const
{
    return Member(key.text(), key.isOptional());
}

ODF_JsonNode ODF_JsonNode::Member(const std::string& keyText, bool optional) const
{
    std::string key = ToLower(keyText);
    const CAVariant* child = &CAVariant::SharedEmpty();
    if (mKind == VARIANT_OBJECT)
    {
        const auto found = mMemberPositions.find(key);
        if (found != mMemberPositions.end())
        {
            mUsed[static_cast<size_t>(found->second)] = 1;
            child = &mValue->MemberValue(static_cast<uint32_t>(found->second));
        }
        else if (!optional)
        {
            ReportMissingKey(key);
        }
    }
    else
    {
        ReportObjectExpected();
    }
    return ODF_JsonNode(*this, PathStep{child, true, std::move(key), false, 0});
}

ODF_JsonNode ODF_JsonNode::Element(uint32_t index) const
{
    const CAVariant* child = &CAVariant::SharedEmpty();
    if (mKind != VARIANT_VECTOR)
    {
        ReportArrayExpected();
    }
    else if (index < mElementCount)
    {
        child = &mValue->At(index);
    }
    else
    {
        ReportArrayTooSmall(index + 1);
    }
    return ODF_JsonNode(*this, PathStep{child, false, std::string(), true, index});
}

std::string ODF_JsonNode::MemberKey(int32_t position) const
{
    if (mKind != VARIANT_OBJECT || position < 0 || static_cast<uint32_t>(position) >= mMemberCount)
    {
        return std::string();
    }
    return ToLower(mValue->MemberKey(static_cast<uint32_t>(position)));
}

bool ODF_JsonNode::CheckArraySize(uint32_t min, uint32_t max) const
{
    if (!IsPresent())
    {
        return false;
    }
    if (mKind != VARIANT_VECTOR)
    {
        ReportArrayExpected();
        return false;
    }
    if (Size() < min)
    {
        ReportArrayTooSmall(min);
        return false;
    }
    if (Size() > max)
    {
        ReportArrayTooLarge(max);
        return false;
    }
    return true;
}

bool ODF_JsonNode::IsNumber(const char* typeName) const
{
    if (!IsPresent())
    {
        return false;
    }
    const VariantKind kind = mValue->GetKind();
    if (kind != VARIANT_INT && kind != VARIANT_UINT && kind != VARIANT_FLOAT)
    {
        ReportInvalidType(typeName);
        return false;
    }
    return true;
}

namespace
{
// Stores the value; true when it lies within [min, max] or min is not below max, else reports.
template <typename Number>
bool CheckRange(const ODF_JsonNode& node, Number value, Number min, Number max, Number& out)
{
    out = value;
    if (min < max && (value < min || value > max))
    {
        node.ReportOutOfRange(static_cast<double>(min), static_cast<double>(max));
        return false;
    }
    return true;
}
} // namespace

bool ODF_JsonNode::IsWholeNumber(VariantKind kind, const char* typeName) const
{
    if (!IsNumber(typeName))
    {
        return false;
    }
    // A fraction or a number beyond the integer's range would read as 0: refused as the wrong type.
    if (!mValue->IsConvertibleTo(kind))
    {
        ReportInvalidType(typeName);
        return false;
    }
    return true;
}

bool ODF_JsonNode::ReadInt(int32_t& out, int32_t min, int32_t max) const
{
    return IsWholeNumber(VARIANT_INT, "int") && CheckRange<int32_t>(*this, mValue->GetInt(), min, max, out);
}

bool ODF_JsonNode::ReadUInt(uint32_t& out, uint32_t min, uint32_t max) const
{
    return IsWholeNumber(VARIANT_UINT, "unsigned long") &&
           CheckRange<uint32_t>(*this, mValue->GetUInt(), min, max, out);
}

bool ODF_JsonNode::ReadDouble(double& out, double min, double max) const
{
    if (!IsNumber("double"))
    {
        return false;
    }
    // A number beyond the range of double reads as an infinity, which no definition can mean.
    if (!std::isfinite(mValue->GetDouble()))
    {
        ReportInvalidType("double");
        return false;
    }
    return CheckRange<double>(*this, mValue->GetDouble(), min, max, out);
}

bool ODF_JsonNode::ReadBool(bool& out) const
{
    if (!IsNumber("bool"))
    {
        return false;
    }
    // Any number that is not zero is true: the variant's integer of a fraction would be 0.
    out = mValue->GetDouble() != 0.0;
    return true;
}

bool ODF_JsonNode::ReadFloat(float& out, float min, float max) const
{
    if (!IsNumber("float"))
    {
        return false;
    }
    // A number beyond the range of float reads as an infinity, which no definition can mean.
    if (!std::isfinite(mValue->GetFloat()))
    {
        ReportInvalidType("float");
        return false;
    }
    return CheckRange<float>(*this, mValue->GetFloat(), min, max, out);
}

bool ODF_JsonNode::ReadString(std::string& out) const
{
    if (!IsPresent())
    {
        return false;
    }
    if (!mValue->IsString())
    {
        ReportInvalidType("string");
        return false;
    }
    out = mValue->GetString();
    return true;
}

bool ODF_JsonNode::ReadVector2D(ODF_Vector2D& out, const ODF_Vector2D& min, const ODF_Vector2D& max) const
{
    if (!IsPresent())
    {
        return false;
    }
    const bool x = Element(0).ReadDouble(out.x, min.x, max.x);
    const bool y = Element(1).ReadDouble(out.y, min.y, max.y);
    return x && y;
}

bool ODF_JsonNode::ReadVector2D(ODF_Vector2D& out, double min, double max) const
{
    return ReadVector2D(out, ODF_Vector2D{min, min}, ODF_Vector2D{max, max});
}

bool ODF_JsonNode::ReadVector2I(ODF_Vector2I& out, int32_t min, int32_t max) const
{
    const bool x = Element(0).ReadInt(out.x, min, max);
    const bool y = Element(1).ReadInt(out.y, min, max);
    return x && y;
}

void ODF_JsonNode::ReportMissingKey(const std::string& key) const
{
    Error(ERROR_MISSING_KEY, "key-value pair \"" + key + "\" missing");
}

void ODF_JsonNode::ReportObjectExpected() const
{
    Error(ERROR_OBJECT_EXPECTED, "object was expected");
}

void ODF_JsonNode::ReportArrayExpected() const
{
    Error(ERROR_ARRAY_EXPECTED, "array was expected");
}

void ODF_JsonNode::ReportArrayTooSmall(uint32_t count) const
{
    Error(ERROR_ARRAY_TOO_SMALL, "array dimension to small (< " + std::to_string(count) + " elements)");
}

void ODF_JsonNode::ReportArrayTooLarge(uint32_t count) const
{
    Error(ERROR_ARRAY_TOO_LARGE, "array dimension to large (> " + std::to_string(count) + " elements)");
}

void ODF_JsonNode::ReportInvalidType(const std::string& typeName) const
{
    Error(ERROR_INVALID_TYPE, "invalid value type (expected " + typeName + " )");
}

void ODF_JsonNode::ReportOutOfRange(double min, double max) const
{
    Error(ERROR_OUT_OF_RANGE, "invalid value (range [" + DefaultFloatText(min) + ", " + DefaultFloatText(max) + " ] )");
}

void ODF_JsonNode::ReportInvalidEnum(const std::string& allowed) const
{
    Error(ERROR_INVALID_ENUM, "invalid enumeration value (allowed " + allowed + " )");
}

void ODF_JsonNode::Error(int32_t code, const std::string& text) const
{
    mReader->AddError(code, "ERROR: " + text + ", at " + PathText());
}

void ODF_JsonNode::Warning(int32_t code, const std::string& text) const
{
    mReader->AddWarning(code, "Warning: " + text + ", at " + PathText());
}

std::string ODF_JsonNode::PathText() const
{
    std::string text;
    switch (mValue->GetKind())
    {
    case VARIANT_EMPTY:
    case VARIANT_NULL:
        text = "<MISSING_JSON_VALUE>";
        break;
    case VARIANT_VECTOR:
    case VARIANT_VECTOR_CONST:
        text = "[ <JSON_ARRAY> ]";
        break;
    case VARIANT_OBJECT:
    case VARIANT_OBJECT_CONST:
        text = "{ <JSON_OBJECT> }";
        break;
    case VARIANT_FLOAT:
        text = DefaultFloatText(mValue->GetDouble());
        break;
    case VARIANT_STRING:
        text = "\"" + mValue->GetString() + "\"";
        break;
    default:
        text = mValue->ToString();
        break;
    }
    for (auto step = mPath.rbegin(); step != mPath.rend(); ++step)
    {
        if (step->isMember)
        {
            text = "{ " + step->key + ": " + text + " }";
        }
        else if (step->isIndex)
        {
            text = "[ ... ,#" + std::to_string(step->index) + ": " + text + " , ...]";
        }
    }
    return text;
}
