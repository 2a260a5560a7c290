// Feeds arbitrary bytes to protocol-unit signals as a transport receives them: a stream of units back
// to back, each begun with its first two bytes and then copied in pieces whose sizes the input also
// chooses. Copies must stay inside the unit, a complete unit must read back to the same bytes, and its
// socket number must be the one of its head.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TavokSig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the piece size (1 to 256) of the copies.
    const uint16_t piece = static_cast<uint16_t>(data[0] + 1);
    size_t at = 1;
    while (size - at >= 2)
    {
        const uint16_t frameLength = static_cast<uint16_t>((data[at] << 8) | data[at + 1]);
        // A transport ends the connection on a frame shorter than a head and a byte.
        if (frameLength <= TavokSig::HEAD_SIZE || frameLength > size - at)
            return 0;
        TavokSig unit;
        if (unit.beginReceive(data + at) != frameLength)
            std::abort();
        uint16_t copied = 0;
        while (copied < frameLength)
        {
            const uint16_t count = static_cast<uint16_t>(std::min<int>(piece, frameLength - copied));
            unit.copyToSignal(data + at + copied, count);
            copied = static_cast<uint16_t>(copied + count);
        }
        // One byte more is refused and changes nothing.
        unit.copyToSignal(data + at, 1);
        if (unit.getPosition() != frameLength || unit.getSocket() != ((data[at + 2] << 8) | data[at + 3]))
            std::abort();
        std::vector<uint8_t> out(frameLength);
        if (unit.beginTransmit() != frameLength)
            std::abort();
        unit.copyFromSignal(out.data(), frameLength);
        if (std::memcmp(out.data(), data + at, frameLength) != 0)
            std::abort();
        unit.scrambleData();
        unit.scrambleData();
        if (std::memcmp(unit.getData(), data + at + TavokSig::HEAD_SIZE, frameLength - TavokSig::HEAD_SIZE) != 0)
            std::abort();
        at += frameLength;
    }
    return 0;
}
