#pragma once

#include <cstdint>

// The two values of a pressure-information or pressure-wait event, shared by each event's plain signal
// and its wrapper twin. The peer modules that provide the services write and read them.
struct RemotePressureEventFields
{
    uint32_t value1 = 0;
    uint32_t value2 = 0;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};
