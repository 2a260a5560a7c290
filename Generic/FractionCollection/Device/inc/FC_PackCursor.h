#pragma once

#include <cstdint>

// A place in the stored form of the reserved and forbidden lists: bytes and signed 16-bit big-endian
// values written and read in turn, never past the area's end. A write or read that does not fit fails
// and leaves the cursor where it was.
class FC_PackCursor
{
public:
    FC_PackCursor(uint8_t* begin, uint8_t* end) : at(begin), end(end) {}

    bool putByte(uint8_t value);
    // The low 16 bits of value.
    bool put16(int32_t value);
    bool peekByte(uint8_t& value) const;
    bool getByte(uint8_t& value);
    bool get16(int32_t& value);
    bool skip(int32_t count);
    // The 16-bit value offset bytes ahead, the cursor unmoved.
    bool peek16(int32_t offset, int32_t& value) const;
    bool atEnd() const { return at >= end; }

private:
    uint8_t* at;
    uint8_t* end;
};
