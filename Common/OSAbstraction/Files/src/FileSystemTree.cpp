// Operations on whole folder trees: listings, deletion and copies.

#include "FileSystem.h"
#include "FileSystemRules.h"
#include "Trace.h"

#include <cstdio>

namespace
{
TraceScope FileSystem_Delete("FileSystem_Delete");

// Base names longer than this do not fit an 8.3 name and are numbered when copied from a drive with
// long names to the USB stick.
constexpr size_t SHORT_BASE_NAME_LENGTH = 8;

// The numbered target of a file whose name is too long: its folder, the counter and its extension.
std::string NumberedTarget(const std::string& path, unsigned counter)
{
    std::string folder = FileSystem::GetDirectory(path);
    char number[16];
    std::snprintf(number, sizeof number, "%05u.", counter);
    return (folder.empty() ? std::string() : folder + "/") + number + FileSystem::GetExtension(path);
}
}  // namespace

void FileSystem::listTree(Drive drive, const std::string& folder, std::vector<FindData>& out)
{
    listTreeShared(drive, FileSystemRules::CorePath(drive, folder), out);
}

void FileSystem::listTreeShared(Drive drive, const std::string& folder, std::vector<FindData>& out)
{
    for (const FindData& entry : FileSystemRules::ReadEntries(drive, folder, "*"))
    {
        if (entry.isFile == 1)
            out.push_back(entry);
        else
            listTreeShared(drive, entry.path, out);
    }
}

void FileSystem::listTreePaths(Drive drive, const std::string& folder, std::vector<std::string>& out,
                               const char* pattern)
{
    listTreePathsShared(drive, FileSystemRules::CorePath(drive, folder), out, pattern);
}

void FileSystem::listTreePathsShared(Drive drive, const std::string& folder, std::vector<std::string>& out,
                                     const char* pattern)
{
    for (const FindData& entry : FileSystemRules::ReadEntries(drive, folder, pattern))
    {
        if (entry.isFile == 1)
            out.push_back(entry.path);
        else
            listTreePathsShared(drive, entry.path, out, "*");
    }
}

void FileSystem::deleteDirectory(Drive drive, const std::string& folder)
{
    deleteDirectoryShared(drive, FileSystemRules::CorePath(drive, folder));
}

void FileSystem::deleteDirectoryShared(Drive drive, const std::string& folder)
{
    TRACE_FLOW(FileSystem_Delete);
    for (const FindData& entry : FileSystemRules::ReadEntries(drive, folder, "*"))
    {
        if (entry.isFile == 0)
        {
            deleteDirectoryShared(drive, entry.path);
            continue;
        }
        if (entry.readOnly)
            setReadOnlyShared(drive, entry.path, false);
        if (removeShared(drive, entry.path))
            TRACE_STREAM(FileSystem_Delete, 1, "delete file " << entry.path);
    }
    if (removeShared(drive, folder))
        TRACE_STREAM(FileSystem_Delete, 1, "delete dir " << folder);
}

void FileSystem::copyDirectory(Drive srcDrive, Drive dstDrive, const std::string& folder, FILE* namesFile)
{
    copyDirectoryShared(srcDrive, dstDrive, MapCorePath(srcDrive, folder), namesFile);
}

void FileSystem::copyDirectoryShared(Drive srcDrive, Drive dstDrive, const std::string& folder, FILE* namesFile)
{
    // A core refused one of the drives copies nothing (and panics once, not once per file).
    if (!FileSystemRules::CoreMayUse(srcDrive) || !FileSystemRules::CoreMayUse(dstDrive))
        return;
    unsigned counter = 0;
    for (const FindData& entry : FileSystemRules::ReadEntries(srcDrive, folder, "*"))
    {
        if (entry.isFile == 0)
        {
            copyDirectoryShared(srcDrive, dstDrive, entry.path, namesFile);
            TRACE_FORCE_STREAM("cd " << entry.path);
            continue;
        }
        std::string target = entry.path;
        if (srcDrive != USB)
        {
            if (GetBaseName(entry.path).size() > SHORT_BASE_NAME_LENGTH)
                target = NumberedTarget(entry.path, counter++);
            if (namesFile != nullptr)
                std::fprintf(namesFile, "%s %s\r\n", entry.path.c_str(), target.c_str());
        }
        if (copyFileShared(srcDrive, entry.path, dstDrive, target))
            TRACE_FORCE_STREAM("copy " << entry.path);
    }
}
