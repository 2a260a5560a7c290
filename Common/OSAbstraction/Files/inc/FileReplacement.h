#pragma once

#include <cstdio>
#include <string>

#include "FileSystem.h"

// A file written whole or not at all: the text goes into a temporary file beside the target (the
// target's name with ".tmp" appended), which takes the target's place by a rename only once it is
// complete and on the storage device. Until then the target is the old file (or missing); a crash in
// between leaves at most the temporary file, which the next replacement overwrites. While it lives it
// is a pending write (PendingWrites). Used by one thread.
class FileReplacement
{
public:
    // Whether the path is mapped to the calling core's folder (fopen) or used as given (fopenShared).
    enum Paths
    {
        PER_CORE,
        SHARED,
    };

    static constexpr const char* SUFFIX = ".tmp";

    // Opens the temporary file for writing with mode ("w" or "wb"); its name is the target's with suffix
    // appended.
    FileReplacement(FileSystem::Drive drive, const std::string& path, Paths paths, const char* mode,
                    const char* suffix = SUFFIX);
    // Without Commit the temporary file is closed and removed; the target stays as it was.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Puts the text in the target's place, whole. A target that holds exactly this text already is
    // written over in place: at every moment of that write it holds the same text, so neither a
    // temporary file nor a sync is needed for a crash to leave it whole. Any other target is replaced.
    // False when the text could not be written.
    static bool Write(FileSystem::Drive drive, const std::string& path, Paths paths, const std::string& text);

    // Removes what a replacement of the target cut short by the program's end left: its temporary file.
    static void RemoveLeftover(FileSystem::Drive drive, const std::string& path, Paths paths);
    // Removes the files of folder (its subfolders too) whose names end in suffix: the leftovers of the
    // replacements in a folder whose names the store gives itself. Called at start, before the store
    // reads the folder or writes into it.
    static void RemoveLeftovers(FileSystem::Drive drive, const std::string& folder, Paths paths,
                                const char* suffix = SUFFIX);

    // The temporary file to write into; null when it could not be opened.
    FILE* File() const { return file; }
    // Puts the written file in the target's place; false when it could not be opened, written, synced,
    // closed or renamed (the temporary file is then removed and the target unchanged).
    bool Commit();

private:
    void Discard();

    const FileSystem::Drive drive;
    const std::string path;
    const Paths paths;
    const std::string temporary;
    FILE* file;
};
