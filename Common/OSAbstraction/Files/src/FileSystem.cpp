// The file-system layer: start and stop, the drive folders, open and close with the accounting of open
// handles, and the operations on single files.

#include "FileSystem.h"

#include "Assertion.h"
#include "DebugOutput.h"
#include "FileSystemRules.h"
#include "ModulePath.h"
#include "OSUtilBlock.h"
#include "ProgramExit.h"
#include "Trace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
TraceScope FileSystem_Open("FileSystem_Open");
TraceScope FileSystem_Close("FileSystem_Close");
TraceScope FileSystem_FormatVolume("FileSystem_FormatVolume");

// The root for which no drive folders have been prepared.
const char* const NO_ROOT = "#";
// Written and removed by Init to learn whether the root folder can be written.
const char* const ACCESS_TEST_FILE = "AccessTestTempFile2714280_z.txt";
// Exit status of a program whose root folder cannot be written.
constexpr unsigned int NO_WRITE_ACCESS_EXIT_STATUS = 1;

// Reported volume figures (KiB) of every drive; copies must fit below the free figure.
constexpr uint32_t VOLUME_SIZE = 1024;
constexpr uint32_t VOLUME_FREE = 512;
constexpr size_t COPY_BLOCK_SIZE = 512;

struct FileSystemState
{
    // Guards every member but perCoreFolders. The open-files map is kept only while the layer is
    // started (initCount above 0); the count of open files always.
    std::mutex lock;
    int initCount = 0;
    int32_t numOpenHnd = 0;
    std::map<FILE*, std::string> openFiles;
    std::string lastRoot = NO_ROOT;
    // Read by every mapping of a path, written only by Init and Deinit.
    std::atomic<bool> perCoreFolders{false};
};

// Made on first use and never destroyed: threads may still close files while the program exits.
FileSystemState& State()
{
    static FileSystemState* state = new FileSystemState;
    return *state;
}

// Creates a host folder with all missing parents.
void CreateHostFolders(const std::string& hostFolder)
{
    std::error_code error;
    std::filesystem::create_directories(hostFolder, error);
}

// The folder of the running program, with its trailing "/".
std::string ProgramFolder()
{
    std::string program = ModulePath::ProgramPath();
    return program.substr(0, program.rfind('/') + 1);
}

// Ends the program when the root folder cannot be written; on a machine without a display the notice
// goes to standard error.
[[noreturn]] void ExitWithoutWriteAccess()
{
    static const std::string notice =
        std::string("FileSystem::Init failed\n") +
        "No write access in directory. Application needs write access in current directory. Exit.\n";
    DebugOutput::Write(notice.data(), notice.size());
    ProgramExit::Exit(NO_WRITE_ACCESS_EXIT_STATUS);
}

// Prepares the drive folders under a new root: RAM emptied, every drive folder present, write access.
void PrepareDriveFolders()
{
    std::string ram;
    if (FileSystemRules::HostPath(FileSystem::RAM, "", ram))
    {
        std::error_code error;
        std::filesystem::remove_all(ram, error);
    }
    for (FileSystem::Drive drive : {FileSystem::USB, FileSystem::FLASH, FileSystem::RAM, FileSystem::ATA})
        FileSystem::mkdirShared(drive, "");
    FILE* test = FileSystem::fopen(FileSystem::FLASH, ACCESS_TEST_FILE, "w");
    if (test == nullptr)
        ExitWithoutWriteAccess();
    (void)FileSystem::fclose(test);  // the open was the test; the file is removed next
    FileSystem::remove(FileSystem::FLASH, ACCESS_TEST_FILE);
}
}  // namespace

namespace FileSystemRules
{
bool PerCoreFoldersEnabled()
{
    return State().perCoreFolders.load(std::memory_order_relaxed);
}

int32_t OpenHandleCount()
{
    FileSystemState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.numOpenHnd;
}

bool CoreMayUse(FileSystem::Drive drive)
{
    if (drive != FileSystem::FLASH || FileSystem::CoreMayUseFlash())
        return true;
    PANIC("FLASH access not allowed for this type of core");
    return false;
}

std::string ErrorText(int error)
{
    return std::generic_category().message(error);
}
}  // namespace FileSystemRules

bool FileSystem::CoreMayUseFlash()
{
    return !FileSystemRules::PerCoreFoldersEnabled() || !OSUtil::HasBlockInfo(-1) ||
           OSUtil::GetBlockInfo(-1).allowFlash;
}

void FileSystem::Init(bool enablePerCore)
{
    FileSystemState& state = State();
    if (enablePerCore)
        state.perCoreFolders = true;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        ++state.initCount;
    }
    std::string root = GetFileSystemRoot();
    if (root.empty())
        root = ProgramFolder();
    std::replace(root.begin(), root.end(), '\\', '/');
    SetFileSystemRoot(root.c_str());
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (root == state.lastRoot)
            return;
        state.lastRoot = root;
    }
    PrepareDriveFolders();
}

void FileSystem::Deinit(bool disablePerCore)
{
    FileSystemState& state = State();
    bool filesOpen;
    std::vector<std::string> stillOpen;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.initCount == 0)
            return;
        if (--state.initCount > 0)
            return;
        filesOpen = state.numOpenHnd != 0;
        if (filesOpen)
        {
            for (const auto& [file, host] : state.openFiles)
                stillOpen.push_back(host);
        }
        state.lastRoot = NO_ROOT;
    }
    // Traced outside the lock: an output of the trace lines may itself write files.
    if (filesOpen)
    {
        TRACE_FORCE_STREAM("FileSystem::Deinit(): open files ...");
        for (const std::string& host : stillOpen)
            TRACE_FORCE_STREAM(host);
    }
    if (disablePerCore)
        state.perCoreFolders = false;
}

namespace
{
// fopen (perCore: the path is mapped for the calling core) and fopenShared.
FILE* OpenFile(FileSystem::Drive drive, const std::string& path, const char* mode, bool perCore)
{
    TRACE_FLOW(FileSystem_Open);
    if (!FileSystemRules::IsDrive(drive) || mode == nullptr || !FileSystemRules::CoreMayUse(drive))
        return nullptr;
    std::string host = FileSystem::FullPath(drive, perCore ? FileSystem::MapCorePath(drive, path) : path);
    FILE* file = nullptr;
    int error = ENOENT;
    if (host != FileSystem::ERROR_PATH)
    {
        if (mode[0] == 'a' || mode[0] == 'w')
        {
            size_t slash = host.rfind('/');
            if (slash != std::string::npos)
                CreateHostFolders(host.substr(0, slash));
        }
        file = ::fopen(host.c_str(), mode);
        if (file == nullptr)
            error = errno;
    }
    if (file == nullptr)
    {
        TRACE_STREAM(FileSystem_Open, 1,
                     "fopen(" << host << ", " << mode << ") - FAILED: " << FileSystemRules::ErrorText(error));
        return nullptr;
    }
    FileSystemState& state = State();
    int32_t count;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        count = ++state.numOpenHnd;
        if (state.initCount > 0)
            state.openFiles[file] = host;
    }
    TRACE_STREAM(FileSystem_Open, 1, "fopen(" << host << ", " << mode << ") - NumOpenHnd = " << count);
    return file;
}
}  // namespace

FILE* FileSystem::fopen(Drive drive, const std::string& path, const char* mode)
{
    return OpenFile(drive, path, mode, true);
}

FILE* FileSystem::fopenShared(Drive drive, const std::string& path, const char* mode)
{
    return OpenFile(drive, path, mode, false);
}

bool FileSystem::fclose(FILE* file)
{
    TRACE_FLOW(FileSystem_Close);
    int error = EBADF;
    int result = EOF;
    int32_t count;
    FileSystemState& state = State();
    {
        // The close and the removal of the entry are one step: a new file that gets the same FILE*
        // at once must not lose its entry.
        std::lock_guard<std::mutex> guard(state.lock);
        if (file != nullptr)
        {
            // The handle is gone even when the close fails; its entry goes first, while the pointer is
            // still a live stream.
            state.openFiles.erase(file);
            result = ::fclose(file);
            error = errno;
            if (state.numOpenHnd > 0)
                --state.numOpenHnd;
        }
        count = state.numOpenHnd;
    }
    if (result != 0)
    {
        TRACE_STREAM(FileSystem_Close, 1, "fclose - FAILED: " << FileSystemRules::ErrorText(error));
        return false;
    }
    TRACE_STREAM(FileSystem_Close, 1, "fclose - NumOpenHnd = " << count);
    return true;
}

bool FileSystem::exists(Drive drive, const std::string& path)
{
    return existsShared(drive, FileSystemRules::CorePath(drive, path));
}

bool FileSystem::existsShared(Drive drive, const std::string& path)
{
    std::string host;
    std::error_code error;
    return FileSystemRules::HostPath(drive, path, host) && std::filesystem::exists(host, error);
}

bool FileSystem::remove(Drive drive, const std::string& path)
{
    return removeShared(drive, FileSystemRules::CorePath(drive, path));
}

bool FileSystem::removeShared(Drive drive, const std::string& path)
{
    std::string host;
    return FileSystemRules::HostPath(drive, path, host) && ::remove(host.c_str()) == 0;
}

bool FileSystem::rename(Drive drive, const std::string& oldPath, const std::string& newPath)
{
    return FileSystemRules::CoreMayUse(drive) &&
           renameShared(drive, MapCorePath(drive, oldPath), MapCorePath(drive, newPath));
}

bool FileSystem::renameShared(Drive drive, const std::string& oldPath, const std::string& newPath)
{
    std::string folder = GetDirectory(oldPath);
    if (folder != GetDirectory(newPath))
        return false;
    std::string newName = GetFileName(newPath);
    std::string oldHost;
    std::string newHost;
    return FileSystemRules::HostPath(drive, oldPath, oldHost) &&
           FileSystemRules::HostPath(drive, folder.empty() ? newName : folder + "/" + newName, newHost) &&
           ::rename(oldHost.c_str(), newHost.c_str()) == 0;
}

void FileSystem::mkdir(Drive drive, const std::string& path)
{
    mkdirShared(drive, FileSystemRules::CorePath(drive, path));
}

void FileSystem::mkdirShared(Drive drive, const std::string& path)
{
    std::string host;
    if (FileSystemRules::HostPath(drive, path, host))
        CreateHostFolders(host);
}

bool FileSystem::setReadOnly(Drive drive, const std::string& path, bool readOnly)
{
    return setReadOnlyShared(drive, FileSystemRules::CorePath(drive, path), readOnly);
}

bool FileSystem::setReadOnlyShared(Drive drive, const std::string& path, bool readOnly)
{
    using std::filesystem::perm_options;
    using std::filesystem::perms;
    std::string host;
    if (!FileSystemRules::HostPath(drive, path, host))
        return false;
    std::error_code error;
    if (readOnly)
        std::filesystem::permissions(host, perms::owner_write | perms::group_write | perms::others_write,
                                     perm_options::remove, error);
    else
        std::filesystem::permissions(host, perms::owner_write, perm_options::add, error);
    return !error;
}

int FileSystem::GetDriveState(Drive drive)
{
    std::string host;
    std::error_code error;
    if (FileSystemRules::HostPath(drive, "", host) &&
        std::filesystem::is_directory(host, error))
        return MOUNTED;
    return UNMOUNTED;
}

bool FileSystem::GetVolumeInfo(Drive, uint32_t& size, uint32_t& free)
{
    size = VOLUME_SIZE;
    free = VOLUME_FREE;
    return true;
}

uint64_t FileSystem::availableBytes(Drive drive)
{
    const std::string host = FullPath(drive, "");
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(host, error);
    return host == ERROR_PATH || error ? 0 : space.available;
}

bool FileSystem::fitsDrive(Drive drive, uint32_t bytes)
{
    uint32_t size = 0;
    uint32_t free = 0;
    return GetVolumeInfo(drive, size, free) && bytes / 1024 + 1 < free;
}

uint8_t FileSystem::FormatVolume(Drive drive)
{
    TRACE_FLOW(FileSystem_FormatVolume);
    if (drive != USB && drive != FLASH)
        return FORMAT_NOT_SUPPORTED;
    deleteDirectoryShared(drive, "");
    return FORMAT_DONE;
}

uint32_t FileSystem::getFileSize(FILE* file)
{
    if (file == nullptr)
        return 0;
    long position = ::ftell(file);
    if (position < 0 || ::fseek(file, 0, SEEK_END) != 0)
        return 0;
    long end = ::ftell(file);
    ::fseek(file, position, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint32_t>(end);
}

bool FileSystem::copyFile(Drive srcDrive, const std::string& srcPath, Drive dstDrive, const std::string& dstPath)
{
    return copyFileShared(srcDrive, MapCorePath(srcDrive, srcPath), dstDrive, MapCorePath(dstDrive, dstPath));
}

bool FileSystem::copyFileShared(Drive srcDrive, const std::string& srcPath, Drive dstDrive,
                                const std::string& dstPath)
{
    // A core refused one of the drives copies nothing (and panics once).
    if (srcDrive == NONE || dstDrive == NONE || (srcDrive == dstDrive && srcPath == dstPath) ||
        !FileSystemRules::CoreMayUse(srcDrive) || !FileSystemRules::CoreMayUse(dstDrive))
        return false;
    FILE* source = fopenShared(srcDrive, srcPath, "rb");
    if (source == nullptr)
        return false;
    FindData info;
    // A folder opens for reading on this host, but it is no file to copy.
    if (!getFileInfoShared(srcDrive, srcPath, info) || info.isFile != 1 || !fitsDrive(dstDrive, info.size))
    {
        (void)fclose(source);  // read only: a failed close loses nothing
        return false;
    }
    FILE* target = fopenShared(dstDrive, dstPath, "wb");
    if (target == nullptr)
    {
        (void)fclose(source);  // read only: a failed close loses nothing
        return false;
    }
    bool copied = true;
    char block[COPY_BLOCK_SIZE];
    for (;;)
    {
        size_t read = ::fread(block, 1, sizeof block, source);
        if (read == 0)
        {
            // The end of the source, or a read that failed: then the copy is not complete.
            copied = ::ferror(source) == 0;
            break;
        }
        if (::fwrite(block, 1, read, target) != read)
        {
            copied = false;
            break;
        }
    }
    // A failed close of the target may have lost its last bytes.
    copied = fclose(target) && copied;
    (void)fclose(source);  // read only: a failed close loses nothing
    return copied;
}
