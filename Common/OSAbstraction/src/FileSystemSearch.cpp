// Directory search with an explicit handle, and the look-ups and listings built on it.

#include "FileSystem.h"
#include "FileSystemRules.h"
#include "Trace.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <string_view>

namespace
{
TraceScope FileSystem_fFirst("FileSystem_fFirst");
TraceScope FileSystem_fClose("FileSystem_fClose");

// The record behind a search handle.
struct SearchRecord
{
    DIR* directory;
    FileSystem::Drive drive;
    std::string folder;     // the searched drive-relative folder
    std::string extension;  // the extension searched for; empty for every entry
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
    return wanted == "*" ? std::string() : std::string(wanted);
}

bool Matches(const SearchRecord& search, std::string_view name)
{
    if (search.extension.empty())
        return true;
    size_t dot = name.rfind('.');
    return dot != std::string_view::npos && ::strcasecmp(name.data() + dot + 1, search.extension.c_str()) == 0;
}

// Fills data from the entry. A link is never a folder, so that tree operations do not descend through
// it; its size, times and attribute are those of its target when the target exists.
void Fill(const SearchRecord& search, const dirent& entry, FileSystem::FindData& data)
{
    constexpr unsigned int fields = STATX_BASIC_STATS | STATX_BTIME;
    int folder = ::dirfd(search.directory);
    struct statx own = {};
    bool known = ::statx(folder, entry.d_name, AT_SYMLINK_NOFOLLOW, fields, &own) == 0;
    struct statx info = own;
    if (known && S_ISLNK(own.stx_mode))
    {
        struct statx target = {};
        if (::statx(folder, entry.d_name, 0, fields, &target) == 0)
            info = target;
    }
    bool isFolder = known ? S_ISDIR(own.stx_mode) : entry.d_type == DT_DIR;
    const struct statx_timestamp& created = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_ctime;
    data.timeCreate = static_cast<uint32_t>(created.tv_sec);
    data.timeAccess = static_cast<uint32_t>(info.stx_atime.tv_sec);
    data.timeWrite = static_cast<uint32_t>(info.stx_mtime.tv_sec);
    data.size = static_cast<uint32_t>(info.stx_size);
    data.drive = search.drive;
    data.name = entry.d_name;
    data.path = search.folder.empty() ? data.name : search.folder + "/" + data.name;
    data.isFile = isFolder ? 0 : 1;
    data.readOnly = known && (info.stx_mode & S_IWUSR) == 0;
}

// Reads up to the next entry that matches; "." and ".." come anywhere in the host's order and are
// hidden on every read.
bool ReadNext(const SearchRecord& search, FileSystem::FindData& data)
{
    while (const dirent* entry = ::readdir(search.directory))
    {
        std::string_view name(entry->d_name);
        if (name == "." || name == ".." || !Matches(search, name))
            continue;
        Fill(search, *entry, data);
        return true;
    }
    return false;
}
}  // namespace

FileSystem::SearchHandle FileSystem::fFirst(Drive drive, const std::string& folder, FindData& data,
                                            const char* pattern)
{
    std::string mapped;
    if (!FileSystemRules::MapForCore(drive, folder, mapped))
        return INVALID_SEARCH_HANDLE;
    return fFirstShared(drive, mapped, data, pattern);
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
    DIR* directory = ::opendir(host.c_str());
    if (directory == nullptr)
        return INVALID_SEARCH_HANDLE;
    auto* search = new SearchRecord{directory, drive, folder, ExtensionOf(pattern)};
    if (!ReadNext(*search, data))
    {
        ::closedir(directory);
        delete search;
        return INVALID_SEARCH_HANDLE;
    }
    // A search is no open file: the count is shown, not changed.
    TRACE_STREAM(FileSystem_fFirst, 1, "fFirst - NumOpenHnd = " << FileSystemRules::OpenHandleCount());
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
    TRACE_STREAM(FileSystem_fClose, 1, "fClose - NumOpenHnd = " << FileSystemRules::OpenHandleCount());
    SearchRecord* search = RecordOf(handle);
    bool closed = ::closedir(search->directory) == 0;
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
    std::string mapped;
    return FileSystemRules::MapForCore(drive, path, mapped) && getFileInfoShared(drive, mapped, data);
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
    std::string mapped;
    if (!FileSystemRules::MapForCore(drive, folder, mapped))
        return {};
    return listDirectoryShared(drive, mapped, pattern);
}

std::vector<std::string> FileSystem::listDirectoryShared(Drive drive, const std::string& folder,
                                                         const char* pattern)
{
    std::vector<std::string> names;
    for (const FindData& entry : FileSystemRules::ReadEntries(drive, folder, pattern))
        names.push_back(entry.name);
    return names;
}
