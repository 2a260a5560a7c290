#include "EETagFormat.h"

#include "Checksum.h"
#include "EETagTypes.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint8_t MAGIC[] = {0xAB, 0xCD, 0xAB, 0xCD};
constexpr int32_t CRC_OFFSET = 4;
constexpr int32_t REVISION_OFFSET = 6;
constexpr int32_t LENGTH_OFFSET = 7;
}  // namespace

namespace EETagFormat
{
void WriteHeader(uint8_t* image, int32_t blockSize, uint16_t crc, uint8_t revision, uint32_t length)
{
    std::memcpy(image, MAGIC, sizeof MAGIC);
    image[CRC_OFFSET] = static_cast<uint8_t>(crc >> 8);
    image[CRC_OFFSET + 1] = static_cast<uint8_t>(crc);
    image[REVISION_OFFSET] = revision;
    for (int32_t i = 0; i < 4; ++i)
        image[LENGTH_OFFSET + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    std::fill(image + HEADER_BYTES, image + blockSize, 0xFF);
}

bool HasMagic(const uint8_t* image) { return std::memcmp(image, MAGIC, sizeof MAGIC) == 0; }

uint16_t StoredCrc(const uint8_t* image)
{
    return static_cast<uint16_t>(image[CRC_OFFSET] << 8 | image[CRC_OFFSET + 1]);
}

uint32_t StoredLength(const uint8_t* image)
{
    uint32_t length = 0;
    for (int32_t i = 0; i < 4; ++i)
        length = length << 8 | image[LENGTH_OFFSET + i];
    return length;
}

uint8_t StoredRevision(const uint8_t* image) { return image[REVISION_OFFSET]; }

void ClearHeader(uint8_t* image, bool clearRevision)
{
    if (clearRevision)
        image[REVISION_OFFSET] = 0;
    std::fill(image + CRC_OFFSET, image + REVISION_OFFSET, 0);
    std::fill(image + LENGTH_OFFSET, image + HEADER_BYTES, 0);
}

uint16_t Crc(const uint8_t* data, uint32_t length) { return Crc16(data, length, 0); }

std::vector<uint8_t> InitialImage(int32_t type, const uint8_t* contents, int32_t size)
{
    const EETagTypes::Type& row = EETagTypes::Of(type);
    std::vector<uint8_t> image(static_cast<size_t>(row.size), 0xFF);
    if (contents == nullptr || size <= 0)
        return image;
    const auto length = static_cast<uint32_t>(std::min(size, EETagTypes::UserArea(type)));
    WriteHeader(image.data(), row.blockSize, Crc(contents, length), 1, length);
    std::memcpy(image.data() + row.blockSize, contents, length);
    return image;
}
}  // namespace EETagFormat
