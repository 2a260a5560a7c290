/*
 * Reads, replaces and removes whole image files by path, opening and closing the file within each
 * call, so no state is kept between calls. Failures come back as return values.
 */
#include "NVRAMFile.h"

#include "FileReplacement.h"
#include "FileSystem.h"
#include "PendingWrites.h"
#include "StoredFileNotice.h"

#include <cstdio>

int32_t NVRAMFile::Read(const std::string& path, uint8_t* destination, int32_t length)
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, path, "rb");
    if (file == nullptr)
        return -1;
    const size_t read = std::fread(destination, 1, static_cast<size_t>(length), file);
    (void)FileSystem::fclose(file);  // only read
    return static_cast<int32_t>(read);
}

bool NVRAMFile::HoldsMoreThan(const std::string& path, int32_t size)
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, path, "rb");
    if (file == nullptr)
        return false;
    // Seeking past the end can succeed, so the byte read decides: a file of exactly size bytes
    // gives EOF and false, one byte more gives true.
    const bool more = std::fseek(file, size, SEEK_SET) == 0 && std::fgetc(file) != EOF;
    (void)FileSystem::fclose(file);  // only read
    return more;
}

bool NVRAMFile::Write(const std::string& path, const std::string& bytes)
{
    const PendingWrites::Hold writing;
    const auto slash = path.rfind('/');
    // The folder must exist before the file can be put there; a path without a slash needs none.
    if (slash != std::string::npos)
        FileSystem::mkdirShared(FileSystem::FLASH, path.substr(0, slash));
    const bool written = FileReplacement::Write(FileSystem::FLASH, path, FileReplacement::SHARED, bytes);
    if (!written)
        StoredFileNotice::ReportUnwritten("NVRAMHandler", path);
    return written;
}

bool NVRAMFile::Remove(const std::string& path)
{
    // A failed removal still counts as success when there is no file, so removing twice gives true
    // both times.
    return FileSystem::removeShared(FileSystem::FLASH, path) || !FileSystem::existsShared(FileSystem::FLASH, path);
}
