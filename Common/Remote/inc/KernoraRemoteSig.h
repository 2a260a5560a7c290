#pragma once

#include <cstdint>

#include "RemoteSig.h"

// A plain remote signal with one 16-bit and one 32-bit value. It arises only from its factory, when a
// message from another module carries its class number; the firmware carries its values and reads
// neither. Only the process that holds the signal touches it.
class KernoraRemoteSig : public RemoteSig
{
    TYPED_OBJECT(KernoraRemoteSig)

public:
    static constexpr uint32_t CLASS_ID = 70;

    KernoraRemoteSig();

    // The RemoteSig part, then data16 (2 bytes) and data32 (4 bytes).
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint16_t data16 = 0;
    uint32_t data32 = 0;
};
