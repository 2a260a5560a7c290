#pragma once

#include <cstdint>

// The one codec of the byte orders that the result storage writes: the storage messages, the header of
// a data collection, the length fields of its records and the FAT entries are little-endian (the
// machine order of the target), the consecutive number in front of every record is big-endian. Written
// byte by byte, so that the layout does not depend on the host. Any thread may call it.
namespace ReStoByteOrder
{
uint16_t GetLittleU16(const uint8_t* bytes);
void PutLittleU16(uint8_t* bytes, uint16_t value);
int16_t GetLittleI16(const uint8_t* bytes);
void PutLittleI16(uint8_t* bytes, int16_t value);
uint32_t GetLittleU32(const uint8_t* bytes);
void PutLittleU32(uint8_t* bytes, uint32_t value);
uint32_t GetBigU32(const uint8_t* bytes);
void PutBigU32(uint8_t* bytes, uint32_t value);
}  // namespace ReStoByteOrder
