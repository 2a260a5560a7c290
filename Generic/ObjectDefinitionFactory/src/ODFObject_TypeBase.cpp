#include "ODFObject_TypeBase.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_TypeBase, TypedObject, SignalType::KIND_OTHER, "ODFObject_TypeBase")

ODFObject_TypeBase::ODFObject_TypeBase(const std::string& nameKey, const std::string& userCookie,
                                       uint32_t objectNumber)
{
    mIdentity.namekey = nameKey;
    mIdentity.usercookie = userCookie;
    mIdentity.objectNumber = objectNumber;
}

int32_t ODFObject_TypeBase::TestInterface(int32_t, std::vector<int32_t>&)
{
    return TEST_NOT_IMPLEMENTED;
}
