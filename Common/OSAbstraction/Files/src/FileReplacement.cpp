#include "FileReplacement.h"

#include "PendingWrites.h"
#include "PrivateFile.h"

FileReplacement::FileReplacement(FileSystem::Drive drive, const std::string& path, Paths paths, const char* mode)
    : drive(drive), path(path), paths(paths), file(nullptr)
{
    PendingWrites::Begin();
    const std::string temporary = path + SUFFIX;
    file = paths == PER_CORE ? FileSystem::fopen(drive, temporary, mode)
                             : FileSystem::fopenShared(drive, temporary, mode);
}

FileReplacement::~FileReplacement()
{
    Discard();
    PendingWrites::End();
}

bool FileReplacement::Commit()
{
    if (file == nullptr)
        return false;
    bool stored = std::ferror(file) == 0 && PrivateFile::Sync(file);
    stored = FileSystem::fclose(file) && stored;
    file = nullptr;
    const std::string temporary = path + SUFFIX;
    stored = stored && (paths == PER_CORE ? FileSystem::rename(drive, temporary, path)
                                          : FileSystem::renameShared(drive, temporary, path));
    if (!stored)
        paths == PER_CORE ? FileSystem::remove(drive, temporary) : FileSystem::removeShared(drive, temporary);
    return stored;
}

void FileReplacement::Discard()
{
    if (file == nullptr)
        return;
    (void)FileSystem::fclose(file);  // the abandoned temporary file is removed just below
    file = nullptr;
    const std::string temporary = path + SUFFIX;
    paths == PER_CORE ? FileSystem::remove(drive, temporary) : FileSystem::removeShared(drive, temporary);
}
