/*
 * Stores a text so that a crash leaves either the old file or the new one. Write first tries to
 * write over a target that already holds the same text, and otherwise builds a FileReplacement,
 * fills its temporary file and commits it. The constructor opens that file, Commit syncs, closes
 * and renames it, and the destructor discards whatever was not committed. A non-null file member
 * means that the temporary file is still open, so Commit and Discard both clear it.
 */
#include "FileReplacement.h"

#include "PendingWrites.h"
#include "PrivateFile.h"

#include <vector>

namespace
{
FILE* OpenTarget(FileSystem::Drive drive, const std::string& path, FileReplacement::Paths paths, const char* mode)
{
    return paths == FileReplacement::PER_CORE ? FileSystem::fopen(drive, path, mode)
                                              : FileSystem::fopenShared(drive, path, mode);
}

// Writes the text over the target when the target holds exactly that text; false (nothing written)
// when it holds another or cannot be opened, and in written whether the write over it succeeded.
bool WriteOverSameText(FileSystem::Drive drive, const std::string& path, FileReplacement::Paths paths,
                       const std::string& text, bool& written)
{
    // "r+b" neither creates nor truncates, so a missing target fails here and the old bytes stay
    // readable for the comparison.
    FILE* target = OpenTarget(drive, path, paths, "r+b");
    if (target == nullptr)
        return false;
    // One byte more than the text shows a longer target.
    std::string held(text.size() + 1, '\0');
    const size_t length = std::fread(held.data(), 1, held.size(), target);
    // For the text "abc" the buffer has 4 bytes: a target "abcd" reads 4, not 3, and differs; "ab"
    // reads 2 and differs too.
    const bool same = length == text.size() && held.compare(0, length, text) == 0;
    if (same)
    {
        const PendingWrites::Hold writing;
        // The seek returns to the start, and C requires such a positioning call when a stream
        // changes from reading to writing.
        written = std::fseek(target, 0, SEEK_SET) == 0 && std::fwrite(text.data(), 1, text.size(), target) == text.size();
        // The close comes first in the condition so that it also runs after a failed write; it
        // flushes buffered bytes, so its failure counts.
        written = FileSystem::fclose(target) && written;
        return true;
    }
    (void)FileSystem::fclose(target);  // only read
    return false;
}
}  // namespace

bool FileReplacement::Write(FileSystem::Drive drive, const std::string& path, Paths paths, const std::string& text)
{
    bool written = false;
    if (WriteOverSameText(drive, path, paths, text, written))
        return written;
    FileReplacement replacement(drive, path, paths, "wb");
    if (replacement.File() == nullptr)
        return false;
    (void)std::fwrite(text.data(), 1, text.size(), replacement.File());  // a short write fails the commit
    return replacement.Commit();
}

FileReplacement::FileReplacement(FileSystem::Drive drive, const std::string& path, Paths paths, const char* mode,
                                 const char* suffix)
    : drive(drive), path(path), paths(paths), temporary(path + suffix), file(nullptr)
{
    // Counted before the open and even if that fails, because the destructor calls End
    // unconditionally.
    PendingWrites::Begin();
    file = OpenTarget(drive, temporary, paths, mode);
}

void FileReplacement::RemoveLeftover(FileSystem::Drive drive, const std::string& path, Paths paths)
{
    const std::string temporary = path + SUFFIX;
    paths == PER_CORE ? FileSystem::remove(drive, temporary) : FileSystem::removeShared(drive, temporary);
}

void FileReplacement::RemoveLeftovers(FileSystem::Drive drive, const std::string& folder, Paths paths,
                                      const char* suffix)
{
    std::vector<std::string> files;
    paths == PER_CORE ? FileSystem::listTreePaths(drive, folder, files, "*")
                      : FileSystem::listTreePathsShared(drive, folder, files, "*");
    const std::string ending = suffix;
    for (const std::string& file : files)
        if (file.size() > ending.size() && file.compare(file.size() - ending.size(), ending.size(), ending) == 0)
            (void)FileSystem::removeShared(drive, file);  // the listed paths are the drive's own
}

FileReplacement::~FileReplacement()
{
    // The temporary file is removed before End, so the write stays pending until the cleanup is
    // done.
    Discard();
    PendingWrites::End();
}

bool FileReplacement::Commit()
{
    if (file == nullptr)
        return false;
    // The sync must precede the rename, or a crash could leave the target's name on incomplete
    // content.
    bool stored = std::ferror(file) == 0 && PrivateFile::Sync(file);
    stored = FileSystem::fclose(file) && stored;
    // Cleared so that the destructor's Discard does not close the file a second time.
    file = nullptr;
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
    paths == PER_CORE ? FileSystem::remove(drive, temporary) : FileSystem::removeShared(drive, temporary);
}
