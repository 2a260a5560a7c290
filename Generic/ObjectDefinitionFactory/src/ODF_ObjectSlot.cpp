#include "ODF_ObjectSlot.h"

#include "Assertion.h"
#include "ODFObject_TypeBase.h"

ODF_ObjectSlot::~ODF_ObjectSlot()
{
    delete object;
}

void ODF_ObjectSlot::SetObjectRef(ODFObject_TypeBase* value)
{
    if (object != nullptr)
    {
        PANIC(SLOT_FULL);
        delete value;
        return;
    }
    object = value;
}

ODFObject_TypeBase* ODF_ObjectSlot::TakeObject()
{
    ODFObject_TypeBase* taken = object;
    object = nullptr;
    return taken;
}
