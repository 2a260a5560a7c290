#include "EETagMessage.h"

#include <algorithm>
#include <cstring>

namespace
{
void PutBigEndian(uint8_t* out, uint32_t value, int32_t width)
{
    for (int32_t i = 0; i < width; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

uint32_t GetBigEndian(const uint8_t* in, int32_t width)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i)
        value = value << 8 | in[i];
    return value;
}
}  // namespace

void EETagMessage::SetInitData(uint32_t size, uint32_t reference)
{
    PutBigEndian(&data[0], size, 4);
    PutBigEndian(&data[4], reference, 4);
}

uint32_t EETagMessage::InitDataSize() const { return GetBigEndian(&data[0], 4); }

uint32_t EETagMessage::InitDataReference() const { return GetBigEndian(&data[4], 4); }

std::vector<uint8_t> EETagMessage::Encode(bool withData) const
{
    std::vector<uint8_t> bytes(withData ? LONG_LENGTH : SHORT_LENGTH, 0);
    std::memcpy(bytes.data(), name.data(), std::min(name.size(), NAME_BYTES));
    bytes[9] = type;
    PutBigEndian(&bytes[10], block, 4);
    PutBigEndian(&bytes[14], channel, 4);
    PutBigEndian(&bytes[18], address, 2);
    PutBigEndian(&bytes[20], length, 2);
    bytes[RESULT_OFFSET] = result;
    if (withData)
        std::copy(data.begin(), data.end(), bytes.begin() + SHORT_LENGTH);
    return bytes;
}

bool EETagMessage::Decode(const uint8_t* bytes, size_t count, EETagMessage& message)
{
    if (count < SHORT_LENGTH)
        return false;
    const auto* end = std::find(bytes, bytes + NAME_BYTES, 0);
    message.name.assign(bytes, end);
    message.type = bytes[9];
    message.block = GetBigEndian(&bytes[10], 4);
    message.channel = GetBigEndian(&bytes[14], 4);
    message.address = static_cast<uint16_t>(GetBigEndian(&bytes[18], 2));
    message.length = static_cast<uint16_t>(GetBigEndian(&bytes[20], 2));
    message.result = bytes[RESULT_OFFSET];
    message.data.fill(0);
    if (count >= LONG_LENGTH)
        std::copy(bytes + SHORT_LENGTH, bytes + LONG_LENGTH, message.data.begin());
    return true;
}

std::vector<uint8_t> EETagMessage::Reply(const uint8_t* request, size_t count, uint8_t result, const uint8_t* data)
{
    std::vector<uint8_t> reply(data != nullptr ? LONG_LENGTH : SHORT_LENGTH, 0);
    std::memcpy(reply.data(), request, std::min(count, ECHO_BYTES));
    reply[RESULT_OFFSET] = result;
    if (data != nullptr)
        std::memcpy(reply.data() + SHORT_LENGTH, data, DATA_BYTES);
    return reply;
}

bool EETagMessage::Answers(const std::vector<uint8_t>& reply, const std::vector<uint8_t>& request)
{
    return reply.size() >= ECHO_BYTES && request.size() >= ECHO_BYTES &&
           std::equal(request.begin(), request.begin() + ECHO_BYTES, reply.begin());
}
