#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemotePressureEventFields.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// A pressure-wait event as a plain remote signal, which travels whole. Only the process that holds the signal touches
// it.
class RemotePressureWaitEventSig : public RemoteFieldsSig<RemoteSig, RemotePressureEventFields>
{
    TYPED_OBJECT(RemotePressureWaitEventSig)

public:
    explicit RemotePressureWaitEventSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0);
};

// A pressure-wait event as the wrapper event of the service "PressureWait". Only the process that holds the signal
// touches it.
class RemotePressureWaitEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemotePressureEventFields>
{
    TYPED_OBJECT(RemotePressureWaitEventWrapperSig)

public:
    explicit RemotePressureWaitEventWrapperSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0);
};
