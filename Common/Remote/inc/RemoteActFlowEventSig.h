#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of an actual-flow event, shared by the plain signal and its wrapper twin. The flow is a scaled integer and
// the scale code its decade (scaledValue).
struct RemoteActFlowEventFields
{
    uint32_t flow = 0;
    uint8_t scaleCode = 0;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// An actual-flow event as a plain remote signal, which travels whole. Only the process that holds the signal touches
// it.
class RemoteActFlowEventSig : public RemoteFieldsSig<RemoteSig, RemoteActFlowEventFields>
{
    TYPED_OBJECT(RemoteActFlowEventSig)

public:
    explicit RemoteActFlowEventSig(uint16_t socketId = 0, uint32_t flow = 0, uint8_t scaleCode = 0);
};

// An actual-flow event as the wrapper event of the service "ActualFlow". Only the process that holds the signal touches
// it.
class RemoteActFlowEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemoteActFlowEventFields>
{
    TYPED_OBJECT(RemoteActFlowEventWrapperSig)

public:
    explicit RemoteActFlowEventWrapperSig(uint16_t socketId = 0, uint32_t flow = 0, uint8_t scaleCode = 0);
};

// The flow of an actual-flow event in physical units: value x 10^(code - 3) for the codes 0 to 6 (0
// divides by 1000, 3 keeps the value, 6 multiplies by 1000); 0 for any other code. Any thread may call it.
double scaledValue(int32_t value, int8_t code);
