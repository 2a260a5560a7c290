/*
 * Lays out two 32-bit values, value1 first, for the signals built on this struct.
 */
#include "RemotePressureEventFields.h"

#include "SerializeBase.h"

void RemotePressureEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeBase::serializeU32(value1, mode, cursor, remaining);
    SerializeBase::serializeU32(value2, mode, cursor, remaining);
}
