#include "BoardInfoFile.h"

#include "FileReplacement.h"
#include "FileSystem.h"
#include "TraceForced.h"

#include <cstdio>

const char* const BoardInfoFile::FILE_NAME = "BoardInfo.txt";

bool BoardInfoFile::Read(std::string& text)
{
    text.clear();
    FILE* file = FileSystem::fopen(FileSystem::FLASH, FILE_NAME, "rb");
    if (file == nullptr)
        return false;
    char buffer[MAX_LENGTH + 1];
    const size_t length = std::fread(buffer, 1, sizeof(buffer), file);
    (void)FileSystem::fclose(file);  // read only: a failed close loses nothing
    if (length > MAX_LENGTH)
        TRACE_FORCE_STREAM("BoardInfo.txt: longer than " << MAX_LENGTH << " characters, only the first "
                                                         << MAX_LENGTH << " are used");
    text.assign(buffer, std::min(length, MAX_LENGTH));
    return true;
}

bool BoardInfoFile::Write(const std::string& text)
{
    // Whole or not at all: a crash during the write leaves the previous text.
    return FileReplacement::Write(FileSystem::FLASH, FILE_NAME, FileReplacement::PER_CORE, text);
}
