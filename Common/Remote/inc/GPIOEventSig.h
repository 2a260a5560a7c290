#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The event of the remote-interface services "GPIO" and "DQN_VOLT": the levels of the input lines and
// the lines whose level changed. Only the process that holds the signal touches it.
class GPIOEventSig : public RemoteWrapperSig
{
    TYPED_OBJECT(GPIOEventSig)

public:
    GPIOEventSig();

    // levels, edges, a reserved word (always 0).
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    void getLevelsAndEdges(uint16_t& levelBits, uint16_t& edgeBits) const;
    void setLevelsAndEdges(uint16_t levelBits, uint16_t edgeBits);

private:
    int16_t levels = 0;
    int16_t edges = 0;
    int16_t reserved = 0;
};
