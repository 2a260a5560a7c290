#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The command of the service "FlowmetraFlow", written and read by the peer modules. Unlike the other
// wrappers its payload begins with the RemoteSig part, so reading one sets the header and rsid from it.
// Only the process that holds the signal touches it.
class RemoteFlowmetraFlowCmdSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteFlowmetraFlowCmdSig)

public:
    RemoteFlowmetraFlowCmdSig();

    // The RemoteSig part, then the fields below in their order.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int8_t value1 = 0;
    int8_t value2 = 0;
    int16_t value3 = 0;
    int16_t value4 = 0;
    uint32_t value5 = 0;
    int32_t value6 = 0;
    int16_t value7 = 0;
    bool value8 = false;
};
