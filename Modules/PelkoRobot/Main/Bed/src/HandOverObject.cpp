/*
 * Owns at most one object: attach deletes the previous one, take passes ownership to the caller
 * and leaves null.
 */
#include "HandOverObject.h"

#include "TypedObject.h"

HandOverObject::~HandOverObject() { delete object; }

void HandOverObject::attach(TypedObject* attached)
{
    delete object;
    object = attached;
}

TypedObject* HandOverObject::take()
{
    TypedObject* taken = object;
    object = nullptr;
    return taken;
}
