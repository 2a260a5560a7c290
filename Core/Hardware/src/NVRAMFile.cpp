#include "NVRAMFile.h"

#include "FileReplacement.h"
#include "FileSystem.h"
#include "PendingWrites.h"
#include "TraceForced.h"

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

bool NVRAMFile::Write(const std::string& path, const std::string& bytes)
{
    const PendingWrites::Hold writing;
    const auto slash = path.rfind('/');
    if (slash != std::string::npos)
        FileSystem::mkdirShared(FileSystem::FLASH, path.substr(0, slash));
    const bool written = FileReplacement::Write(FileSystem::FLASH, path, FileReplacement::SHARED, bytes);
    if (!written)
        TRACE_FORCE_STREAM("NVRAMHandler : cannot write " << path);
    return written;
}

bool NVRAMFile::Remove(const std::string& path)
{
    return FileSystem::removeShared(FileSystem::FLASH, path) || !FileSystem::existsShared(FileSystem::FLASH, path);
}
