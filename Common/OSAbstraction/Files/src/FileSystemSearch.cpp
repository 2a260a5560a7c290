// Directory search with an explicit handle, and the look-ups and listings built on it.

#include "DirectoryReader.h"
#include "FileSystem.h"
#include "FileSystemRules.h"
#include "TextHelper.h"
#include "Trace.h"

#include <string_view>

namespace
{
TraceScope FileSystem_fFirst("FileSystem_fFirst");
TraceScope FileSystem_fClose("FileSystem_fClose");

// The record behind a search handle.
struct SearchRecord
{
    DirectoryReader reader;
    FileSystem::Drive drive;
    std::string folder;     // the searched drive-relative folder
    std::string extension;  // the extension searched for, in lower case; empty for every entry
};

SearchRecord* RecordOf(FileSystem::SearchHandle handle)
{
    return reinterpret_cast<SearchRecord*>(handle);
}

// The extension a pattern asks for: "*" every entry (empty), otherwise the pattern without a leading ".".
std::string ExtensionOf(const char* pattern)
{
    std::string_view wanted(pattern);
    if (!wanted.empty() && wanted.front() == '.')
        wanted.remove_prefix(1);
    return wanted == "*" ? std::string() : ToLower(std::string(wanted));
}

bool Matches(const SearchRecord& search, const std::string& name)
{
    if (search.extension.empty())
        return true;
    size_t dot = name.rfind('.');
    return dot != std::string::npos && ToLower(name.substr(dot + 1)) == search.extension;
}

void Fill(const SearchRecord& search, const DirectoryReader::Entry& entry, FileSystem::FindData& data)
{
    data.timeCreate = static_cast<uint32_t>(entry.timeCreate);
    data.timeAccess = static_cast<uint32_t>(entry.timeAccess);
    data.timeWrite = static_cast<uint32_t>(entry.timeWrite);
    data.size = static_cast<uint32_t>(entry.size);
    data.drive = search.drive;
    data.name = entry.name;
    data.path = search.folder.empty() ? data.name : search.folder + "/" + data.name;
    data.isFile = entry.isFolder ? 0 : 1;
    data.readOnly = entry.readOnly;
}

// Reads up to the next entry that matches.
bool ReadNext(SearchRecord& search, FileSystem::FindData& data)
{
    DirectoryReader::Entry entry;
    while (search.reader.Next(entry))
    {
        if (!Matches(search, entry.name))
            continue;
        Fill(search, entry, data);
        return true;
    }
    return false;
}
}  // namespace

FileSystem::SearchHandle FileSystem::fFirst(Drive drive, const std::string& folder, FindData& data,
                                            const char* pattern)
{
    return fFirstShared(drive, FileSystemRules::CorePath(drive, folder), data, pattern);
}

FileSystem::SearchHandle FileSystem::fFirstShared(Drive drive, const std::string& folder, FindData& data,
                                                  const char* pattern)
{
    if (!FileSystemRules::IsDrive(drive) || pattern == nullptr)
        return INVALID_SEARCH_HANDLE;
    TRACE_FLOW(FileSystem_fFirst);
    std::string host;
    if (!FileSystemRules::HostPath(drive, folder, host))
        return INVALID_SEARCH_HANDLE;
    auto* search = new SearchRecord{DirectoryReader(host), drive, folder, ExtensionOf(pattern)};
    if (!ReadNext(*search, data))
    {
        delete search;
        return INVALID_SEARCH_HANDLE;
    }
    // A search is not counted as an open handle; the line shows the count of open files plus one.
    TRACE_STREAM(FileSystem_fFirst, 1, "fFirst - NumOpenHnd = " << FileSystemRules::OpenHandleCount() + 1);
    return reinterpret_cast<SearchHandle>(search);
}

bool FileSystem::fNext(SearchHandle handle, FindData& data)
{
    return handle != INVALID_SEARCH_HANDLE && ReadNext(*RecordOf(handle), data);
}

bool FileSystem::fClose(SearchHandle handle)
{
    if (handle == INVALID_SEARCH_HANDLE)
        return false;
    TRACE_FLOW(FileSystem_fClose);
    // The count is left as it is; the line shows the count of open files minus one.
    TRACE_STREAM(FileSystem_fClose, 1, "fClose - NumOpenHnd = " << FileSystemRules::OpenHandleCount() - 1);
    SearchRecord* search = RecordOf(handle);
    bool closed = search->reader.Close();
    delete search;
    return closed;
}

std::vector<FileSystem::FindData> FileSystemRules::ReadEntries(FileSystem::Drive drive, const std::string& folder,
                                                               const char* pattern)
{
    std::vector<FileSystem::FindData> entries;
    FileSystem::FindData data;
    FileSystem::SearchHandle search = FileSystem::fFirstShared(drive, folder, data, pattern);
    if (search == FileSystem::INVALID_SEARCH_HANDLE)
        return entries;
    do
        entries.push_back(data);
    while (FileSystem::fNext(search, data));
    FileSystem::fClose(search);
    return entries;
}

bool FileSystem::getFileInfo(Drive drive, const std::string& path, FindData& data)
{
    return getFileInfoShared(drive, FileSystemRules::CorePath(drive, path), data);
}

bool FileSystem::getFileInfoShared(Drive drive, const std::string& path, FindData& data)
{
    if (!FileSystemRules::IsValidPath(path))
        return false;
    std::string name = GetFileName(path);
    for (const FindData& entry : FileSystemRules::ReadEntries(drive, GetDirectory(path), "*"))
    {
        if (entry.name == name)
        {
            data = entry;
            return true;
        }
    }
    return false;
}

bool FileSystem::isDirectory(Drive drive, const std::string& path)
{
    FindData data;
    return getFileInfo(drive, path, data) && data.isFile == 0;
}

bool FileSystem::isFile(Drive drive, const std::string& path)
{
    FindData data;
    return getFileInfo(drive, path, data) && data.isFile == 1;
}

std::vector<std::string> FileSystem::listDirectory(Drive drive, const std::string& folder, const char* pattern)
{
    return listDirectoryShared(drive, FileSystemRules::CorePath(drive, folder), pattern);
}

std::vector<std::string> FileSystem::listDirectoryShared(Drive drive, const std::string& folder,
                                                         const char* pattern)
{
    std::vector<std::string> names;
    for (const FindData& entry : FileSystemRules::ReadEntries(drive, folder, pattern))
        names.push_back(entry.name);
    return names;
}
