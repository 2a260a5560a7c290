#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a pressure-information event, shared by the plain signal and its wrapper twin. The peer modules that
// provide the service write and read them.
struct RemotePressureInfoEventFields
{
    uint32_t value1 = 0;
    uint32_t value2 = 0;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// A pressure-information event as a plain remote signal, which travels whole. Only the process that holds the signal
// touches it.
class RemotePressureInfoEventSig : public RemoteFieldsSig<RemoteSig, RemotePressureInfoEventFields>
{
    TYPED_OBJECT(RemotePressureInfoEventSig)

public:
    explicit RemotePressureInfoEventSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0);
};

// A pressure-information event as the wrapper event of the service "PressureInfo". Only the process that holds the
// signal touches it.
class RemotePressureInfoEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemotePressureInfoEventFields>
{
    TYPED_OBJECT(RemotePressureInfoEventWrapperSig)

public:
    explicit RemotePressureInfoEventWrapperSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0);
};
