#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a pressure-wait event, shared by the plain signal and its wrapper twin. The peer modules that provide
// the service write and read them.
struct RemotePressureWaitEventFields
{
    uint32_t value1 = 0;
    uint32_t value2 = 0;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// A pressure-wait event as a plain remote signal, which travels whole. Only the process that holds the signal touches
// it.
class RemotePressureWaitEventSig : public RemoteFieldsSig<RemoteSig, RemotePressureWaitEventFields>
{
    TYPED_OBJECT(RemotePressureWaitEventSig)

public:
    explicit RemotePressureWaitEventSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0);
};

// A pressure-wait event as the wrapper event of the service "PressureWait". Only the process that holds the signal
// touches it.
class RemotePressureWaitEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemotePressureWaitEventFields>
{
    TYPED_OBJECT(RemotePressureWaitEventWrapperSig)

public:
    explicit RemotePressureWaitEventWrapperSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0);
};
