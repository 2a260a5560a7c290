#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The event of the service "FlowmetraFlow", written and read by the peer modules. Unlike the other
// wrappers its payload begins with the RemoteSig part, so reading one sets the header and rsid from it.
// Only the process that holds the signal touches it.
class RemoteFlowmetraFlowEventSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteFlowmetraFlowEventSig)

public:
    RemoteFlowmetraFlowEventSig();

    // The RemoteSig part, then the fields below in their order.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    uint32_t value4 = 0;
    uint32_t value5 = 0;
    uint32_t value6 = 0;
    int16_t value7 = 0;
    bool value8 = false;
};
