#include "MessageBuffer.h"

#include <cstring>

#include "ControlCode.h"

void MessageBuffer::attach(uint8_t* array, uint16_t size)
{
    start = array;
    position = 0;
    messageSize = size;
    fieldsEnd = size;
    ok = true;
}

void MessageBuffer::begin(uint16_t n)
{
    attach(new uint8_t[n](), n);
}

bool MessageBuffer::fits(uint16_t n)
{
    if (remaining() < n)
        ok = false;
    return remaining() >= n;
}

bool MessageBuffer::readU8(uint8_t& value)
{
    if (fits(1))
        value = start[position++];
    return ok;
}

bool MessageBuffer::readU16(uint16_t& value)
{
    if (fits(2))
    {
        value = static_cast<uint16_t>(start[position] << 8 | start[position + 1]);
        position += 2;
    }
    return ok;
}

bool MessageBuffer::readString(std::string& value)
{
    // An empty message may have no array at all: nothing to search, and no string.
    const void* end = remaining() == 0 ? nullptr : std::memchr(start + position, 0, remaining());
    if (end == nullptr)
    {
        ok = false;
        return ok;
    }
    const uint16_t length = static_cast<uint16_t>(static_cast<const uint8_t*>(end) - (start + position));
    value.assign(reinterpret_cast<const char*>(start + position), length);
    position += length + 1;
    return ok;
}

bool MessageBuffer::writeU8(uint8_t value)
{
    if (fits(1))
        start[position++] = value;
    return ok;
}

bool MessageBuffer::writeU16(uint16_t value)
{
    if (fits(2))
    {
        start[position] = static_cast<uint8_t>(value >> 8);
        start[position + 1] = static_cast<uint8_t>(value);
        position += 2;
    }
    return ok;
}

bool MessageBuffer::writeString(const std::string& value)
{
    if (value.size() >= remaining())
    {
        ok = false;
        return ok;
    }
    std::memcpy(start + position, value.data(), value.size());
    position += static_cast<uint16_t>(value.size());
    start[position++] = 0;
    return ok;
}

bool MessageBuffer::writeBytes(const uint8_t* bytes, uint16_t n)
{
    uint16_t copied = n;
    if (!fits(n))
        copied = remaining();
    if (copied != 0)
        std::memcpy(start + position, bytes, copied);
    position += copied;
    return ok;
}

bool MessageBuffer::readTrailer(uint16_t& value)
{
    if (messageSize < TRAILER_SIZE)
    {
        ok = false;
        return ok;
    }
    value = static_cast<uint16_t>(start[messageSize - 2] << 8 | start[messageSize - 1]);
    return ok;
}

bool MessageBuffer::writeTrailer(uint16_t value)
{
    if (messageSize < TRAILER_SIZE)
    {
        ok = false;
        return ok;
    }
    start[messageSize - 2] = static_cast<uint8_t>(value >> 8);
    start[messageSize - 1] = static_cast<uint8_t>(value);
    return ok;
}

bool MessageBuffer::excludeTrailer()
{
    if (fieldsEnd < position + TRAILER_SIZE)
    {
        ok = false;
        return ok;
    }
    fieldsEnd = static_cast<uint16_t>(fieldsEnd - TRAILER_SIZE);
    return ok;
}

void MessageBuffer::beginCopy(uint16_t headSize, uint16_t extra)
{
    const uint8_t* request = start;
    const uint16_t requestSize = messageSize;
    // A message never outgrows the 16-bit length of a unit; the copy of the longest requests is cut.
    const uint32_t wanted = static_cast<uint32_t>(requestSize) + extra;
    begin(static_cast<uint16_t>(wanted > UINT16_MAX ? UINT16_MAX : wanted));
    position = headSize;
    writeBytes(request, requestSize);
}

void MessageBuffer::buildError(uint16_t errorCode, bool forwardForm)
{
    const uint16_t head = 3;
    beginCopy(head, forwardForm ? head : head + TRAILER_SIZE);
    start[0] = ControlCode::ERROR;
    start[1] = static_cast<uint8_t>(errorCode >> 8);
    start[2] = static_cast<uint8_t>(errorCode);
}

void MessageBuffer::buildEcho()
{
    beginCopy(0, TRAILER_SIZE);
}

void MessageBuffer::appendTrailer(uint16_t controllerId)
{
    beginCopy(0, TRAILER_SIZE);
    writeTrailer(controllerId);
}
