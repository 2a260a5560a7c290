#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The command of the service "ActualFlow": the fraction collection sends command 1 when the connection is made.
// Only the process that holds the signal touches it.
class RemoteActFlowCmdWrapperSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteActFlowCmdWrapperSig)

public:
    explicit RemoteActFlowCmdWrapperSig(uint16_t socketId = 0, uint16_t command = 0);

    // The fields below in their order; the wrapper part writes nothing.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint16_t command = 0;
};
