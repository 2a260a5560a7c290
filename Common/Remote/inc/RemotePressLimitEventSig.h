#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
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
class RemotePressLimitEventSig : public RemoteFieldsSig<RemoteSig, RemotePressLimitEventFields>
{
    TYPED_OBJECT(RemotePressLimitEventSig)

public:
    explicit RemotePressLimitEventSig(uint16_t socketId = 0, uint32_t event = 0, uint32_t pressure = 0);
};

// A pressure-limit event as the wrapper event of the service "HighPressLimit". Only the process that holds the signal
// touches it.
class RemotePressLimitEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemotePressLimitEventFields>
{
    TYPED_OBJECT(RemotePressLimitEventWrapperSig)

public:
    explicit RemotePressLimitEventWrapperSig(uint16_t socketId = 0, uint32_t event = 0, uint32_t pressure = 0);
};
