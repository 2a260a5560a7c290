#include "EETagFile.h"

#include "EETagFormat.h"
#include "FileSystem.h"
#include "OSUtilBlock.h"

#include <cstdio>
#include <vector>

namespace
{
std::string BlockDirectory(int32_t block)
{
    return OSUtil::HasBlockInfo(block) ? OSUtil::GetBlockInfo(block).directory : std::to_string(block);
}
}  // namespace

EETagFile::EETagFile(int32_t block, const std::string& tagName) : name(BlockDirectory(block) + "_" + tagName + ".eetag")
{
}

bool EETagFile::Activate(int32_t type, const uint8_t* contents, int32_t size) const
{
    FILE* file = FileSystem::fopen(FileSystem::RAM, name, "ab");
    if (file == nullptr)
        return false;
    bool written = true;
    if (FileSystem::getFileSize(file) == 0)
    {
        const std::vector<uint8_t> image = EETagFormat::InitialImage(type, contents, size);
        written = std::fwrite(image.data(), 1, image.size(), file) == image.size();
    }
    return FileSystem::fclose(file) && written;
}

bool EETagFile::Read(int32_t address, uint8_t* data, int32_t length) const
{
    FILE* file = FileSystem::fopen(FileSystem::RAM, name, "r+b");
    if (file == nullptr)
        return false;
    if (std::fseek(file, address, SEEK_SET) == 0)
        (void)std::fread(data, 1, static_cast<size_t>(length), file);
    return FileSystem::fclose(file);
}

bool EETagFile::Write(int32_t address, const uint8_t* data, int32_t length) const
{
    FILE* file = FileSystem::fopen(FileSystem::RAM, name, "r+b");
    if (file == nullptr)
        return false;
    const bool written = std::fseek(file, address, SEEK_SET) == 0 &&
                         std::fwrite(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    return FileSystem::fclose(file) && written;
}
