/*
 * Lists a folder one entry at a time, with the status of an entry where it can be read. The
 * constructor opens the folder, Next hands out entries until it returns false, and Close or the
 * destructor gives the handle back. A folder that did not open yields no entries.
 */
#include "DirectoryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>

struct DirectoryReader::Folder
{
    DIR* handle;
};

namespace
{
constexpr unsigned int STATUS_FIELDS = STATX_BASIC_STATS | STATX_BTIME;

// own describes the entry itself, info what a link leads to: a link to a folder is thus no folder,
// yet carries the target's size and times.
void FillStatus(const struct statx& own, const struct statx& info, DirectoryReader::Entry& entry)
{
    // Not every file system records a birth time; the time of the last status change stands in
    // then.
    const struct statx_timestamp& created = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_ctime;
    entry.isFolder = S_ISDIR(own.stx_mode);
    entry.size = info.stx_size;
    entry.timeCreate = created.tv_sec;
    entry.timeAccess = info.stx_atime.tv_sec;
    entry.timeWrite = info.stx_mtime.tv_sec;
    entry.readOnly = (info.stx_mode & S_IWUSR) == 0;
}
}  // namespace

DirectoryReader::DirectoryReader(const std::string& path) : folder(nullptr)
{
    if (DIR* handle = ::opendir(path.c_str()))
        folder = new Folder{handle};
}

DirectoryReader::~DirectoryReader()
{
    Close();
}

bool DirectoryReader::IsOpen() const
{
    return folder != nullptr;
}

bool DirectoryReader::Next(Entry& entry)
{
    if (folder == nullptr)
        return false;
    while (const dirent* found = ::readdir(folder->handle))
    {
        std::string_view name(found->d_name);
        if (name == "." || name == "..")
            continue;
        entry = Entry();
        entry.name = found->d_name;
        int descriptor = ::dirfd(folder->handle);
        struct statx own = {};
        if (::statx(descriptor, found->d_name, AT_SYMLINK_NOFOLLOW, STATUS_FIELDS, &own) != 0)
        {
            // Gone since the read, or not to be examined: only what the folder itself says is known.
            entry.isFolder = found->d_type == DT_DIR;
            return true;
        }
        struct statx info = own;
        if (S_ISLNK(own.stx_mode))
        {
            struct statx target = {};
            if (::statx(descriptor, found->d_name, 0, STATUS_FIELDS, &target) == 0)
                info = target;
        }
        FillStatus(own, info, entry);
        return true;
    }
    return false;
}

bool DirectoryReader::Close()
{
    if (folder == nullptr)
        return false;
    bool closed = ::closedir(folder->handle) == 0;
    delete folder;
    // Cleared so that a second Close, or the destructor after it, closes nothing twice.
    folder = nullptr;
    return closed;
}
