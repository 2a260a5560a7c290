// Feeds arbitrary control messages to the command handler's message buffer as the handler parses a
// request: the first byte says whether the message came in forward form (its last two bytes then carry
// the controller id), the second chooses a chain of reads, the rest is the message. Reads must stay
// inside the fields, and every shared reply must begin with its head and repeat the message exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ControlCode.h"
#include "MessageBuffer.h"

namespace
{
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The reply in the buffer is the given head followed by the message; the array is deleted.
void checkReply(MessageBuffer& buffer, const std::vector<uint8_t>& head, const std::vector<uint8_t>& message,
                size_t extra)
{
    const size_t expected = message.size() + extra > UINT16_MAX ? UINT16_MAX : message.size() + extra;
    check(buffer.size() == expected);
    check(head.empty() || std::memcmp(buffer.data(), head.data(), head.size()) == 0);
    const size_t copied = std::min(message.size(), expected - head.size());
    check(copied == 0 || std::memcmp(buffer.data() + head.size(), message.data(), copied) == 0);
    delete[] buffer.data();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size - 2 > UINT16_MAX)
        return 0;
    const bool forwardForm = (data[0] & 1) != 0;
    uint8_t reads = data[1];
    std::vector<uint8_t> message(data + 2, data + size);
    const uint16_t messageSize = static_cast<uint16_t>(message.size());

    MessageBuffer buffer;
    buffer.attach(message.data(), messageSize);
    uint16_t fieldsEnd = messageSize;
    if (forwardForm)
    {
        uint16_t controllerId = 0;
        const bool hasTrailer = buffer.readTrailer(controllerId) && buffer.excludeTrailer();
        check(hasTrailer == (messageSize >= MessageBuffer::TRAILER_SIZE));
        if (!hasTrailer)
            return 0;
        check(controllerId == (message[messageSize - 2] << 8 | message[messageSize - 1]));
        fieldsEnd = static_cast<uint16_t>(messageSize - MessageBuffer::TRAILER_SIZE);
    }
    // Two bits per read: a byte, a word, a string or nothing; the reads must never pass the fields.
    for (int step = 0; step < 4 && buffer.isOk(); ++step, reads >>= 2)
    {
        const uint16_t before = buffer.remaining();
        uint8_t byte = 0;
        uint16_t word = 0;
        std::string text;
        switch (reads & 3)
        {
        case 0:
            check(buffer.readU8(byte) == (before >= 1));
            break;
        case 1:
            check(buffer.readU16(word) == (before >= 2));
            break;
        case 2:
            if (buffer.readString(text))
                check(text.size() + 1 <= before && std::strlen(text.c_str()) == text.size());
            break;
        default:
            break;
        }
        check(buffer.remaining() <= before && buffer.remaining() <= fieldsEnd);
        if (!buffer.isOk())
            check(buffer.remaining() == before);
    }

    switch (data[0] >> 1 & 3)
    {
    case 0:
        buffer.buildError(ControlError::WRONG_FORMAT, forwardForm);
        checkReply(buffer, {ControlCode::ERROR, 0, ControlError::WRONG_FORMAT}, message, forwardForm ? 3 : 5);
        break;
    case 1:
        buffer.buildEcho();
        checkReply(buffer, {}, message, MessageBuffer::TRAILER_SIZE);
        break;
    default:
    {
        buffer.appendTrailer(0xBEEF);
        const uint16_t built = buffer.size();
        check(buffer.data()[built - 2] == 0xBE && buffer.data()[built - 1] == 0xEF);
        checkReply(buffer, {}, std::vector<uint8_t>(message.begin(), message.begin() + (built - 2 < messageSize ? built - 2 : messageSize)),
                   MessageBuffer::TRAILER_SIZE);
        break;
    }
    }
    return 0;
}
