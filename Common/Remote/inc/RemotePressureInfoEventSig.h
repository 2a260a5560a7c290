#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemotePressureEventFields.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// A pressure-information event as a plain remote signal, which travels whole. Only the process that holds the signal
// touches it.
class RemotePressureInfoEventSig : public RemoteFieldsSig<RemoteSig, RemotePressureEventFields>
{
    TYPED_OBJECT(RemotePressureInfoEventSig)

public:
    explicit RemotePressureInfoEventSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0);
};

// A pressure-information event as the wrapper event of the service "PressureInfo". Only the process that holds the
// signal touches it.
class RemotePressureInfoEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemotePressureEventFields>
{
    TYPED_OBJECT(RemotePressureInfoEventWrapperSig)

public:
    explicit RemotePressureInfoEventWrapperSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0);
};
