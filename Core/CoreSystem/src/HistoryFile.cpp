#include "HistoryFile.h"

#include "FileSystem.h"

#include <cstdio>

namespace
{
// The next character of the file; "\r\n" reads as one "\n".
int nextCharacter(FILE* file)
{
    const int character = std::fgetc(file);
    if (character != '\r')
        return character;
    const int next = std::fgetc(file);
    if (next == '\n')
        return next;
    if (next != EOF)
        std::ungetc(next, file);
    return character;
}
}  // namespace

bool HistoryFile::Show(const char* path, Output output)
{
    // A folder of that name is no file to read (the host would open it and read nothing).
    FileSystem::FindData entry;
    if (FileSystem::getFileInfoShared(FileSystem::FLASH, path, entry) && entry.isFile == 0)
        return false;
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, path, "r");
    if (file == nullptr)
        return false;
    std::string piece;
    // After a zero byte the rest of the line is not shown.
    bool cut = false;
    bool pending = false;
    for (int character = nextCharacter(file); character != EOF; character = nextCharacter(file))
    {
        if (character == '\n')
        {
            output(piece + "\n");
            piece.clear();
            cut = false;
            pending = false;
            continue;
        }
        if (cut)
            continue;
        if (character == '\0')
        {
            cut = true;
            pending = true;
            continue;
        }
        if (piece.size() == MAX_LINE_LENGTH)
        {
            output(piece + "\n");
            piece.clear();
        }
        piece.push_back(static_cast<char>(character));
        pending = true;
    }
    if (pending)
        output(piece + "\n");
    (void)FileSystem::fclose(file);  // read only: a failed close loses nothing
    return true;
}
