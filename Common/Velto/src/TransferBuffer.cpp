#include "TransferBuffer.h"

#include <algorithm>
#include <cstring>

namespace
{
uint8_t* NewBuffer(uint16_t length)
{
    return new uint8_t[length > 0 ? length : 1]();
}
} // namespace

TransferBuffer::TransferBuffer() : position(0) {}

TransferBuffer::TransferBuffer(const uint8_t* bytes, uint16_t length) : buffer(NewBuffer(length)), position(0)
{
    if (bytes != nullptr && length > 0)
        std::memcpy(buffer.get(), bytes, length);
}

TransferBuffer::~TransferBuffer() = default;

uint8_t TransferBuffer::Read(uint8_t* destination, uint32_t count, uint16_t length)
{
    if (!buffer || position >= length)
        return 0;
    const uint32_t n = std::min<uint32_t>({count, static_cast<uint32_t>(length - position), 255u});
    std::memcpy(destination, buffer.get() + position, n);
    position = static_cast<uint16_t>(position + n);
    return static_cast<uint8_t>(n);
}

uint8_t TransferBuffer::Write(const uint8_t* source, uint32_t count, uint16_t length)
{
    if (!buffer)
        buffer.reset(NewBuffer(length));
    if (position >= length)
        return 0;
    const uint32_t n = std::min<uint32_t>({count, static_cast<uint32_t>(length - position), 255u});
    std::memcpy(buffer.get() + position, source, n);
    position = static_cast<uint16_t>(position + n);
    return static_cast<uint8_t>(n);
}
