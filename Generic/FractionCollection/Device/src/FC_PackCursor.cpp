#include "FC_PackCursor.h"

bool FC_PackCursor::putByte(uint8_t value)
{
    if (end - at < 1)
        return false;
    *at++ = value;
    return true;
}

bool FC_PackCursor::put16(int32_t value)
{
    if (end - at < 2)
        return false;
    const auto bits = static_cast<uint16_t>(value);
    *at++ = static_cast<uint8_t>(bits >> 8);
    *at++ = static_cast<uint8_t>(bits);
    return true;
}

bool FC_PackCursor::peekByte(uint8_t& value) const
{
    if (end - at < 1)
        return false;
    value = *at;
    return true;
}

bool FC_PackCursor::getByte(uint8_t& value)
{
    if (!peekByte(value))
        return false;
    ++at;
    return true;
}

bool FC_PackCursor::peek16(int32_t offset, int32_t& value) const
{
    if (offset < 0 || end - at < offset + 2)
        return false;
    value = static_cast<int16_t>(static_cast<uint16_t>((at[offset] << 8) | at[offset + 1]));
    return true;
}

bool FC_PackCursor::get16(int32_t& value)
{
    if (!peek16(0, value))
        return false;
    at += 2;
    return true;
}

bool FC_PackCursor::skip(int32_t count)
{
    if (count < 0 || end - at < count)
        return false;
    at += count;
    return true;
}
