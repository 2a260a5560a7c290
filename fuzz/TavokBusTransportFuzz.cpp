// Feeds arbitrary bus transfers to the bus transport's inbound signal as the bus fills it: the transfer
// is a unit only when it holds a head and data and the head's frame length is the transfer's length;
// then the unit's frame image must be the transfer exactly and its socket number the head's. An odd
// first input byte makes the head name the transfer's length, so that both kinds come often.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TavokSig.h"
#include "VeltoToTavokSig.h"

namespace
{
void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size - 1 > UINT16_MAX)
        return 0;
    const bool fitting = (data[0] & 1) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    size = bytes.size();
    if (fitting && size >= 2)
    {
        bytes[0] = static_cast<uint8_t>(size >> 8);
        bytes[1] = static_cast<uint8_t>(size & 0xFF);
    }
    data = bytes.data();
    VeltoToTavokSig transfer(new TavokSig(), VeltoToTavokSig::INBOUND);
    transfer.length = static_cast<uint16_t>(size);
    transfer.CopyInboundData(data);
    const bool unit = size > TavokSig::HEAD_SIZE && static_cast<size_t>(data[0] << 8 | data[1]) == size;
    check(transfer.isFilled() == unit);
    if (!unit)
        return 0;
    TavokSig* received = transfer.takeTavokSig();
    check(received->getSocket() == (data[2] << 8 | data[3]));
    const uint16_t frameLength = received->beginTransmit();
    check(frameLength == size);
    std::vector<uint8_t> image(frameLength);
    received->copyFromSignal(image.data(), frameLength);
    check(std::memcmp(image.data(), data, size) == 0);
    delete received;
    return 0;
}
