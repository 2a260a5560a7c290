#include "TypedObject.h"

TypedObject::~TypedObject() = default;

bool TypedObject::isKindOf(uint32_t) const
{
    return false;
}
