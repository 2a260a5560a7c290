#pragma once

#include <cstdint>
#include <vector>

#include "SignalHandle.h"
#include "TavokSig.h"

// Cuts the byte stream of one LAN connection into protocol units, read by read. A unit may end anywhere
// in a read; its frame length may even be split after its first byte, which is then kept as the spare
// byte until the next read. A frame length outside 5 to 5000 cannot be resynchronised: the cutter
// refuses it before it begins the unit, and the connection has to end.
//
// Threads: used by the connection's receiver process only.
class LanUnitCutter
{
public:
    explicit LanUnitCutter(uint8_t slot);

    // Cuts the bytes of one read (count > 0); every unit completed by them is appended to complete, in
    // order (kind data, source LAN, node = slot). False at the first invalid frame length
    // (invalidLength() then tells it); the units completed before it are still in complete.
    bool take(const uint8_t* bytes, uint16_t count, std::vector<SignalHandle<TavokSig>>& complete);

    uint16_t invalidLength() const { return refusedLength; }

private:
    // Begins the next unit with its two frame-length bytes; false (nothing begun) for an invalid length.
    bool begin(const uint8_t lengthBytes[2]);

    const uint8_t slot;
    SignalHandle<TavokSig> unit;
    uint16_t missing = 0;
    bool haveSpare = false;
    uint8_t spare = 0;
    uint16_t refusedLength = 0;
};
