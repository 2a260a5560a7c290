#pragma once

#include <cstdint>

#include "RemoteFieldsSig.h"
#include "RemoteSig.h"
#include "RemoteWrapperSig.h"

// The fields of a flow-limit event, shared by the plain signal and its wrapper twin: event is 1 when
// the flow limit is 0 and 0 otherwise; flowLimit the limit.
struct RemoteFlowLimitEventFields
{
    uint32_t event = 0;
    double flowLimit = 0.0;

    // event (4 bytes), flowLimit (the 8 bytes of the double), big endian.
    void serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining);
};

// A flow-limit event as a plain remote signal, which travels whole. The shared library registers it
// with the fixed class number LIBRARY_CLASS_ID and a factory, since its broker makes it for the
// sockets of the service "MaxFlowLimit"; the program gives it a number at start-up. Only the process
// that holds the signal touches it.
class RemoteFlowLimitEventSig : public RemoteFieldsSig<RemoteSig, RemoteFlowLimitEventFields>
{
    TYPED_OBJECT(RemoteFlowLimitEventSig)

public:
    static constexpr uint32_t LIBRARY_CLASS_ID = 71;

    explicit RemoteFlowLimitEventSig(uint16_t socketId = 0, uint32_t event = 0, double flowLimit = 0.0);
};

// A flow-limit event as the wrapper event of the service "MaxFlowLimit". The shared library has no
// such class: it is not registered there. Only the process that holds the signal touches it.
class RemoteFlowLimitEventWrapperSig : public RemoteFieldsSig<RemoteWrapperSig, RemoteFlowLimitEventFields>
{
    TYPED_OBJECT(RemoteFlowLimitEventWrapperSig)

public:
    explicit RemoteFlowLimitEventWrapperSig(uint16_t socketId = 0, uint32_t event = 0, double flowLimit = 0.0);
};
