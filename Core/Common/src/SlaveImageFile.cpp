#include "SlaveImageFile.h"

#include "FileSystem.h"
#include "StoredFileNotice.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace SlaveImageFile
{
std::string PathOf(const std::string& typeText, const std::string& serialText, const char* suffix)
{
    const std::string folder = GetFileSystemRoot() + "NVRAM";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder + "/" + typeText + "_" + serialText + suffix;
}

namespace
{
// Why the file at path cannot be used as an image of size bytes, its bytes read into bytes: empty when it
// can, none when it is missing.
std::optional<std::string> FaultOf(const std::string& path, std::vector<uint8_t>& bytes, size_t size,
                                   SlaveImageFile::Check check)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return "it is a folder";
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        if (!std::filesystem::exists(path, error))
            return std::nullopt;
        return "it cannot be opened";
    }
    // One byte more than the image tells a longer file.
    bytes.resize(size + 1);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);  // only read
    if (failed)
        return "it cannot be read";
    if (read == 0)
        return "it is empty";
    if (read < size)
        return "it holds " + std::to_string(read) + " of the " + std::to_string(size) + " bytes (cut)";
    if (read > size)
        return "it holds more than the " + std::to_string(size) + " bytes";
    return check == nullptr ? std::string() : check(bytes.data(), size);
}
}  // namespace

bool Read(const std::string& path, uint8_t* image, size_t size, const char* reader, const char* kept, Check check)
{
    std::vector<uint8_t> bytes;
    const std::optional<std::string> fault = FaultOf(path, bytes, size, check);
    if (!fault)
        return false;
    if (!fault->empty())
    {
        StoredFileNotice::Report(reader, path, *fault, kept);
        return false;
    }
    std::memcpy(image, bytes.data(), size);
    return true;
}

bool HoldsText(const uint8_t* field, size_t size, bool mayFill)
{
    for (size_t index = 0; index < size; ++index)
    {
        if (field[index] == 0)
            return true;
        if (field[index] < 0x20 || field[index] > 0x7E)
            return false;
    }
    return mayFill;
}

bool Write(const std::string& path, const uint8_t* image, size_t size)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(image, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written)
    {
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
        std::remove(temporary.c_str());
    return !error;
}
}  // namespace SlaveImageFile
