#include "RFTagFile.h"

#include "Checksum.h"
#include "FileSystem.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "RFTagObject.h"
#include "TagBytes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
std::string BlockDirectory(int32_t block)
{
    return OSUtil::HasBlockInfo(block) ? OSUtil::GetBlockInfo(block).directory : std::to_string(block);
}

std::vector<uint8_t> FreshImage(int32_t protocolIndex, const uint8_t* initData, int32_t length)
{
    const int32_t size = RFTagObject::ImageSizeOf(protocolIndex == 3 ? 0 : protocolIndex);
    std::vector<uint8_t> image(static_cast<size_t>(std::max(size, RFTagObject::ImageSizeOf(0))), 0x55);
    if (initData == nullptr || length <= 0)
        return image;
    const int32_t used = std::min(length, static_cast<int32_t>(image.size()) - RFTagObject::HEADER_SIZE);
    TagBytes::PutBigEndian(&image[0], OSUtil::GetMsTicks(), 4);
    TagBytes::PutBigEndian(&image[4], Crc16(initData, static_cast<size_t>(used), 0), 2);
    image[6] = 1;
    TagBytes::PutBigEndian(&image[7], static_cast<uint32_t>(used), 4);
    std::fill(image.begin() + 11, image.begin() + RFTagObject::HEADER_SIZE, 0xFF);
    std::copy_n(initData, used, image.begin() + RFTagObject::HEADER_SIZE);
    return image;
}

// The file opened "r+b" when it holds the range, for a read or a write of length bytes at address.
RFTagFile::Access OpenRange(const std::string& name, int32_t address, int32_t length, FILE*& file)
{
    file = FileSystem::fopen(FileSystem::RAM, name, "r+b");
    if (file == nullptr)
        return RFTagFile::Access::NO_FILE;
    const int64_t end = static_cast<int64_t>(address) * RFTagObject::HEADER_SIZE + length;
    if (address < 0 || length < 0 || static_cast<int64_t>(FileSystem::getFileSize(file)) < end ||
        std::fseek(file, address * RFTagObject::HEADER_SIZE, SEEK_SET) != 0)
    {
        (void)FileSystem::fclose(file);
        return RFTagFile::Access::OUT_OF_RANGE;
    }
    return RFTagFile::Access::DONE;
}
}  // namespace

RFTagFile::RFTagFile(int32_t block, const std::string& tagName) : name(BlockDirectory(block) + "_" + tagName + ".rftag") {}

bool RFTagFile::Activate(int32_t protocolIndex, const uint8_t* initData, int32_t length) const
{
    FILE* file = FileSystem::fopen(FileSystem::RAM, name, "ab");
    if (file == nullptr)
        return false;
    bool written = true;
    if (FileSystem::getFileSize(file) == 0)
    {
        const std::vector<uint8_t> image = FreshImage(protocolIndex, initData, length);
        written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    }
    return FileSystem::fclose(file) && written;
}

RFTagFile::Access RFTagFile::Read(int32_t address, uint8_t* data, int32_t length) const
{
    FILE* file = nullptr;
    const Access access = OpenRange(name, address, length, file);
    if (access != Access::DONE)
        return access;
    const bool read = std::fread(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    return FileSystem::fclose(file) && read ? Access::DONE : Access::NO_FILE;
}

RFTagFile::Access RFTagFile::Write(int32_t address, const uint8_t* data, int32_t length) const
{
    FILE* file = nullptr;
    const Access access = OpenRange(name, address, length, file);
    if (access != Access::DONE)
        return access;
    const bool written = std::fwrite(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    return FileSystem::fclose(file) && written ? Access::DONE : Access::NO_FILE;
}
