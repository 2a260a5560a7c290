#pragma once

#include <cstdint>

#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a pressure-limit event, shared by the plain signal and its wrapper twin. The event is one of the
// pressure-limit cluster's, with the pressure that goes with it.
struct RemotePressLimitEventFields
{
    uint32_t event = 0;
    uint32_t pressure = 0;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// A pressure-limit event as a plain remote signal, which travels whole. Only the process that holds the signal touches
// it.
class RemotePressLimitEventSig : public RemoteSig, public RemotePressLimitEventFields
{
    TYPED_OBJECT(RemotePressLimitEventSig)

public:
    explicit RemotePressLimitEventSig(uint16_t socketId = 0, uint32_t event = 0, uint32_t pressure = 0);

    // The RemoteSig part, then the fields.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
};

// A pressure-limit event as the wrapper event of the service "HighPressLimit". Only the process that holds the signal
// touches it.
class RemotePressLimitEventWrapperSig : public RemoteWrapperSig, public RemotePressLimitEventFields
{
    TYPED_OBJECT(RemotePressLimitEventWrapperSig)

public:
    explicit RemotePressLimitEventWrapperSig(uint16_t socketId = 0, uint32_t event = 0, uint32_t pressure = 0);

    // The fields only.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
};
