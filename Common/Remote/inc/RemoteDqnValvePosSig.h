#pragma once

#include <cstdint>

#include "RemoteSig.h"

// The position request of the cluster valve host, a plain remote signal that travels whole under its
// fixed class number: selector 0 switches to position, selector 1 to position + 1. Only the process
// that holds the signal touches it.
class RemoteDqnValvePosSig : public RemoteSig
{
    TYPED_OBJECT(RemoteDqnValvePosSig)

public:
    static constexpr uint32_t CLASS_ID = 65;

    RemoteDqnValvePosSig();
    RemoteDqnValvePosSig(int16_t selector, int16_t position);

    // The RemoteSig part, selector (2 bytes), position (2 bytes).
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int16_t selector = 0;
    int16_t position = 0;
};
