#include "SlaveImageFile.h"

#include "FileSystem.h"

#include <cstdio>
#include <filesystem>

namespace SlaveImageFile
{
std::string PathOf(const std::string& typeText, const std::string& serialText, const char* suffix)
{
    const std::string folder = GetFileSystemRoot() + "NVRAM";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder + "/" + typeText + "_" + serialText + suffix;
}

bool Read(const std::string& path, uint8_t* image, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    (void)std::fread(image, 1, size, file);
    std::fclose(file);
    return true;
}

void Write(const std::string& path, const uint8_t* image, size_t size)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return;
    const bool written = std::fwrite(image, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
    {
        std::remove(temporary.c_str());
        return;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
        std::remove(temporary.c_str());
}
}  // namespace SlaveImageFile
