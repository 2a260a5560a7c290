#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The command of the services "CbltAndPres" and "SFC-CbltAndPres", written and read by the peer modules.
// Only the process that holds the signal touches it.
class RemoteCbltAndPressWrapperSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteCbltAndPressWrapperSig)

public:
    explicit RemoteCbltAndPressWrapperSig(uint16_t socketId = 0, int32_t value1 = 0, int32_t value2 = 0,
                                          int32_t value3 = 0);

    // The fields below in their order; the wrapper part writes nothing.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
};
