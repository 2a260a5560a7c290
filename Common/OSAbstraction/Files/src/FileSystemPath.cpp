// Drive-relative paths: the path rules, the per-core folders, the host paths under the root folder
// and the file-name functions.

#include "FileSystem.h"
#include "FileSystemRules.h"
#include "FileSystemUSBFolder.h"
#include "LinkFreePath.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

namespace
{
std::string sFileSystemRoot;
}  // namespace

std::string GetFileSystemRoot()
{
    return sFileSystemRoot;
}

void SetFileSystemRoot(const char* root)
{
    sFileSystemRoot = root != nullptr ? root : "";
}

std::string FileSystem::writeReportFile(const char* name, const std::string& text)
{
    const std::string path = sFileSystemRoot + name;
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr)
        return {};
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written ? path : std::string();
}

const char* const FileSystem::ERROR_PATH = ":?/_Error";

namespace
{
// Longest short numbered name.
constexpr size_t SHORT_NAME_LENGTH = 8;

const char* DriveFolder(FileSystem::Drive drive)
{
    switch (drive)
    {
    case FileSystem::USB:
        return "USB";
    case FileSystem::FLASH:
        return "FLASH";
    case FileSystem::RAM:
        return "RAM";
    case FileSystem::ATA:
        return "CompactFlash";
    default:
        return nullptr;
    }
}

// The absolute form of a host path with every link resolved (as far as the path exists), without a
// trailing separator.
bool ResolvedPath(const std::string& host, std::filesystem::path& resolved)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(host.empty() ? "." : host, error);
    if (error)
        return false;
    resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        return false;
    if (!resolved.has_filename())
        resolved = resolved.parent_path();
    return true;
}

// What the look at the names of a host path below the root folder found: no link (up to the first name
// that does not exist, below which nothing does), a link whose target exists, a link whose target does
// not, or a name that cannot be looked at.
enum class NamesBelowRoot
{
    NO_LINK,
    LINK,
    DANGLING_LINK,
    UNREADABLE
};

// Looks at each name of the host path below the root folder in turn, up to the first that is missing,
// a link to nothing or cannot be looked at.
NamesBelowRoot LookBelowRoot(const std::string& host)
{
    bool linked = false;
    for (size_t start = sFileSystemRoot.size(); start < host.size();)
    {
        size_t end = host.find('/', start);
        if (end == std::string::npos)
            end = host.size();
        // An empty name adds nothing; a name looked at with a separator after it would follow its link.
        if (end > start)
        {
            const std::string name = host.substr(0, end);
            std::error_code error;
            const std::filesystem::file_status status = std::filesystem::symlink_status(name, error);
            if (status.type() == std::filesystem::file_type::not_found)
                break;
            if (error)
                return NamesBelowRoot::UNREADABLE;
            if (std::filesystem::is_symlink(status))
            {
                if (!std::filesystem::exists(name, error) || error)
                    return NamesBelowRoot::DANGLING_LINK;
                linked = true;
            }
        }
        start = end + 1;
    }
    return linked ? NamesBelowRoot::LINK : NamesBelowRoot::NO_LINK;
}

// Whether the host path, its links followed, still lies in the root folder. A path without a link below
// the root lies there as it reads: one that exists without any link is seen at one look, otherwise each
// name below the root is looked at. Only a path with a link below the root (or a root that does not end
// in a separator, or a name that cannot be looked at) is resolved in full, which costs a look at every
// name of it and of the root. A link whose target does not exist is refused: the resolution cannot
// follow it, and a file created through it would appear wherever it points.
bool StaysUnderRoot(const std::string& host)
{
    const bool rootEndsInSeparator = sFileSystemRoot.empty() || sFileSystemRoot.back() == '/';
    if (rootEndsInSeparator && LinkFreePath::Holds(host))
        return true;
    const NamesBelowRoot found = LookBelowRoot(host);
    if (found == NamesBelowRoot::DANGLING_LINK)
        return false;
    if (found == NamesBelowRoot::NO_LINK && rootEndsInSeparator)
        return true;
    std::filesystem::path root;
    std::filesystem::path target;
    if (!ResolvedPath(sFileSystemRoot, root) || !ResolvedPath(host, target))
        return false;
    auto [rootEnd, targetEnd] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    (void)targetEnd;
    return rootEnd == root.end();
}
}  // namespace

namespace FileSystemRules
{
bool IsValidPath(const std::string& path)
{
    if (path.empty())
        return true;
    // The error path is a legal relative name on this host: it and every path below it are refused, so
    // that no operation creates or finds a file there.
    const std::string_view errorPath(FileSystem::ERROR_PATH);
    if (path.compare(0, errorPath.size(), errorPath) == 0 &&
        (path.size() == errorPath.size() || path[errorPath.size()] == '/'))
        return false;
    if (path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos || path.front() == '/' || path.back() == '/')
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (std::string_view(path).substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsDrive(FileSystem::Drive drive)
{
    return drive >= FileSystem::USB && drive <= FileSystem::DIRECT;
}

std::string CorePath(FileSystem::Drive drive, const std::string& path)
{
    return CoreMayUse(drive) ? FileSystem::MapCorePath(drive, path) : FileSystem::ERROR_PATH;
}

bool HostPath(FileSystem::Drive drive, const std::string& path, std::string& host)
{
    if (!IsDrive(drive))
        return false;
    host = FileSystem::FullPath(drive, path);
    return host != FileSystem::ERROR_PATH;
}
}  // namespace FileSystemRules

std::string FileSystem::MapCorePath(Drive drive, const std::string& path)
{
    if (!FileSystemRules::PerCoreFoldersEnabled())
        return path;
    if (!FileSystemRules::IsValidPath(path))
        return ERROR_PATH;
    std::string prefix;
    if (OSUtil::HasBlockInfo(-1))
    {
        prefix = OSUtil::GetBlockInfo(-1).directory;
        // The block directory becomes part of every host path of the core: it obeys the same rules,
        // and so does its cut form on USB (a cut may end it in "/" or "..").
        if (!FileSystemRules::IsValidPath(prefix))
            return ERROR_PATH;
        if (drive == USB)
            prefix = FileSystemUSBFolder::Name(prefix);
        if (!FileSystemRules::IsValidPath(prefix))
            return ERROR_PATH;
    }
    if (path.empty())
        return prefix;
    return prefix.empty() ? path : prefix + "/" + path;
}

std::string FileSystem::FullPath(Drive drive, const std::string& path)
{
    if (!FileSystemRules::IsValidPath(path))
        return ERROR_PATH;
    if (drive == DIRECT)
        return path;
    const char* folder = DriveFolder(drive);
    if (folder == nullptr)
        return ERROR_PATH;
    std::string host = sFileSystemRoot + folder;
    if (!path.empty())
        host += "/" + path;
    // A link in the path must not lead out of the root folder.
    if (!StaysUnderRoot(host))
        return ERROR_PATH;
    return host;
}

std::string FileSystem::GetDirectory(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileSystem::GetFileName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileSystem::GetBaseName(const std::string& path)
{
    std::string name = GetFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FileSystem::GetExtension(const std::string& path)
{
    std::string name = GetFileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FileSystem::shortNumberedName(const std::string& name, unsigned n)
{
    std::string suffix = "~" + std::to_string(n);
    std::string base = GetBaseName(name);
    if (base.size() + suffix.size() > SHORT_NAME_LENGTH)
        base.resize(SHORT_NAME_LENGTH - std::min(suffix.size(), SHORT_NAME_LENGTH));
    return base + suffix;
}

bool FileSystem::uniqueFileName(Drive drive, const std::string& folder, const std::string& name, std::string& out)
{
    return uniqueFileNameShared(drive, FileSystemRules::CorePath(drive, folder), name, out);
}

bool FileSystem::uniqueFileNameShared(Drive drive, const std::string& folder, const std::string& name,
                                      std::string& out)
{
    out = name;
    // No name is free in a folder that names none (such as the error path).
    if (!FileSystemRules::IsValidPath(folder))
        return false;
    std::string prefix = folder.empty() ? std::string() : folder + "/";
    unsigned i = 0;
    while (existsShared(drive, prefix + out))
    {
        ++i;
        out = shortNumberedName(name, i) + "." + GetExtension(name);
    }
    return i == 0;
}

bool FileSystem::uniquePath(Drive drive, const std::string& path, std::string& out)
{
    std::string folder = GetDirectory(path);
    bool free = uniqueFileName(drive, folder, GetFileName(path), out);
    if (!folder.empty())
        out = folder + "/" + out;
    return free;
}

std::string FileSystem::timeStampFileName(const std::string& extension)
{
    static std::mutex lock;
    static int64_t previousTime = -1;
    static unsigned counter = 0;

    unsigned time;
    unsigned number;
    {
        std::lock_guard<std::mutex> guard(lock);
        int64_t now = OSUtil::GetTime();
        if (now == previousTime)
        {
            counter = (counter + 1) & 0xFF;
        }
        else
        {
            counter = 0;
            previousTime = now;
        }
        time = static_cast<unsigned>(now & 0xFFFFFF);
        number = counter;
    }
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%06X%02X.", time, number);
    return stamp + extension;
}
