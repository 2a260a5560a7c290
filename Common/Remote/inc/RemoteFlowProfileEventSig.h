#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a flow-profile event, shared by the plain signal and its wrapper twin. The peer modules that provide
// the service write and read them.
struct RemoteFlowProfileEventFields
{
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    uint32_t value4 = 0;

    // The fields in this order, big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// A flow-profile event as a plain remote signal, which travels whole. Only the process that holds the signal touches
// it.
class RemoteFlowProfileEventSig : public RemoteFieldsSig<RemoteSig, RemoteFlowProfileEventFields>
{
    TYPED_OBJECT(RemoteFlowProfileEventSig)

public:
    explicit RemoteFlowProfileEventSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0,
                                       uint32_t value3 = 0, uint32_t value4 = 0);
};

// A flow-profile event as the wrapper event of the service "MetPerformance". Only the process that holds the signal
// touches it.
class RemoteFlowProfileEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemoteFlowProfileEventFields>
{
    TYPED_OBJECT(RemoteFlowProfileEventWrapperSig)

public:
    explicit RemoteFlowProfileEventWrapperSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0,
                                              uint32_t value3 = 0, uint32_t value4 = 0);
};
