#pragma once

#include <cstdint>
#include <vector>

// The byte image of a tag's EEPROM: a header block (magic 0xAB 0xCD 0xAB 0xCD, the CRC-16/ARC of the user
// data, the data revision byte and the user-data length, big-endian, then 0xFF up to the block size)
// followed by the user data. One codec for the tag objects and the drivers.
namespace EETagFormat
{
constexpr int32_t HEADER_BYTES = 11;

// Writes the header into the first blockSize bytes of image.
void WriteHeader(uint8_t* image, int32_t blockSize, uint16_t crc, uint8_t revision, uint32_t length);
bool HasMagic(const uint8_t* image);
uint16_t StoredCrc(const uint8_t* image);
uint32_t StoredLength(const uint8_t* image);
uint8_t StoredRevision(const uint8_t* image);
// Sets the CRC and length fields (and, with clearRevision, the revision byte) to 0.
void ClearHeader(uint8_t* image, bool clearRevision);
uint16_t Crc(const uint8_t* data, uint32_t length);
// The contents of a new EEPROM of the type: all 0xFF without contents, else a header of revision 1 and
// the contents (cut to the user area) behind it.
std::vector<uint8_t> InitialImage(int32_t type, const uint8_t* contents, int32_t size);
}  // namespace EETagFormat
