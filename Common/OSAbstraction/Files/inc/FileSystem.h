#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Root folder of the drive folders. It always ends with "/" once set; the drive folder name is
// appended to it directly. Empty until set: Init then takes the program's own folder. Set it before the
// firmware's threads start; any thread may read it then.
std::string GetFileSystemRoot();
// Stores the root unchanged (callers give it with its trailing "/"); call before the first Init.
void SetFileSystemRoot(const char* root);

// Every file access of the firmware: the drives are folders under the root folder, a (drive,
// drive-relative path) pair names a host file. Paths use "/" and are valid when empty, or free of
// "\", of ".." components and of zero bytes, and neither begin nor end with "/"; an invalid path (or
// one whose links lead out of the root folder) becomes ERROR_PATH, on which (and below which) every
// operation fails.
//
// The per-core operations put a hosted core's files into its own subfolder of each drive (the block
// directory of the calling block, cut to 8 characters on USB). While per-core folders are on, a core
// without FLASH access is refused every per-core operation on FLASH, and every open and copy on FLASH
// of the shared ones: the refusal panics with "FLASH access not allowed for this type of core" and
// does nothing. The shared operations (names ending in Shared) use the path unchanged, so all cores
// see the same file. Files opened with fopen or fopenShared are closed with fclose, which keeps the
// count of open files true; searches are ended with fClose and are not counted. Any thread may call it;
// the per-core operations act for the block of the calling process.
class FileSystem
{
public:
    enum Drive
    {
        NONE = 0,
        USB = 1,
        FLASH = 2,
        RAM = 3,
        ATA = 4,
        DIRECT = 5  // the path is used unchanged, relative to the working folder
    };

    // Results of GetDriveState.
    enum DriveState
    {
        UNMOUNTED = 0,
        MOUNTED = 2
    };

    // Results of FormatVolume.
    static constexpr uint8_t FORMAT_DONE = 0;
    static constexpr uint8_t FORMAT_NOT_SUPPORTED = 3;

    // The host path of an invalid path; it names no file.
    static const char* const ERROR_PATH;

    // One directory entry as a search reads it.
    struct FindData
    {
        uint32_t timeCreate = 0;  // low 32 bits of the host times, seconds since 1970
        uint32_t timeAccess = 0;
        uint32_t timeWrite = 0;
        uint32_t size = 0;        // bytes
        int drive = NONE;         // the drive searched
        std::string name;         // the name without folder
        std::string path;         // searched folder + "/" + name, or the name alone at the drive's top
        int isFile = 0;           // 1 file, 0 folder
        bool readOnly = false;    // the owner may not write it
    };

    // A running directory search; INVALID_SEARCH_HANDLE when nothing was found. Freed by fClose.
    using SearchHandle = intptr_t;
    static constexpr SearchHandle INVALID_SEARCH_HANDLE = -1;

    // ---- Start and stop ----

    // Counts a user of the layer; enablePerCore switches the per-core folders on (never off). The first
    // Init for a new root empties the RAM folder, creates the drive folders and tests write access;
    // without write access the program ends with a notice on standard error and exit status 1.
    static void Init(bool enablePerCore);
    // The last Deinit traces the files still open; disablePerCore then switches the per-core folders off.
    static void Deinit(bool disablePerCore);
    // Whether the calling core may use the FLASH drive: false only for a core without FLASH access
    // while per-core folders are on. A caller with a file it may do without asks first.
    static bool CoreMayUseFlash();

    // ---- Paths ----

    // The path with the calling core's folder in front (unchanged while per-core folders are off); the
    // error path when the path or the core's folder breaks the path rules.
    static std::string MapCorePath(Drive drive, const std::string& path);
    // The host path of a drive-relative path.
    static std::string FullPath(Drive drive, const std::string& path);

    // ---- Files ----

    static FILE* fopen(Drive drive, const std::string& path, const char* mode);
    static FILE* fopenShared(Drive drive, const std::string& path, const char* mode);
    // Closes a file of fopen/fopenShared; its entry is removed and it is no longer counted, even when
    // the close fails (false).
    [[nodiscard]] static bool fclose(FILE* file);
    // Writes text as the whole file name (a plain file name) in the root folder, replacing an old
    // one, and answers the file's host path; empty when it could not be written completely. Made for
    // the report of a failed assertion or a panic: it takes no lock of the layer, writes no trace,
    // applies no path or per-core rule and never panics, so a thread that failed anywhere, inside this
    // layer too, can still leave its report. The file is not counted among the open files.
    static std::string writeReportFile(const char* name, const std::string& text);
    static bool exists(Drive drive, const std::string& path);
    static bool existsShared(Drive drive, const std::string& path);
    static bool remove(Drive drive, const std::string& path);
    static bool removeShared(Drive drive, const std::string& path);
    // Renames within one folder only: the folder parts of both paths must be equal.
    static bool rename(Drive drive, const std::string& oldPath, const std::string& newPath);
    static bool renameShared(Drive drive, const std::string& oldPath, const std::string& newPath);
    // Creates the folder with all missing parents.
    static void mkdir(Drive drive, const std::string& path);
    static void mkdirShared(Drive drive, const std::string& path);
    static bool setReadOnly(Drive drive, const std::string& path, bool readOnly);
    static bool setReadOnlyShared(Drive drive, const std::string& path, bool readOnly);
    // MOUNTED when the drive folder exists.
    static int GetDriveState(Drive drive);
    // Size 1024 and free 512 for every drive; always true.
    static bool GetVolumeInfo(Drive drive, uint32_t& size, uint32_t& free);
    // The bytes that the host's file system of the drive's folder has free for the program; 0 when it
    // cannot be told.
    static uint64_t availableBytes(Drive drive);
    // Whether a file of bytes fits the free space that GetVolumeInfo reports for the drive: its size in
    // KiB (rounded down) plus one must stay below the free KiB.
    static bool fitsDrive(Drive drive, uint32_t bytes);
    // USB and FLASH: deletes the drive folder with everything in it (FORMAT_DONE); others
    // FORMAT_NOT_SUPPORTED.
    static uint8_t FormatVolume(Drive drive);
    // Size of an open file; 0 when it cannot be told.
    static uint32_t getFileSize(FILE* file);
    // Copies a file that fits the target drive (fitsDrive).
    static bool copyFile(Drive srcDrive, const std::string& srcPath, Drive dstDrive, const std::string& dstPath);
    static bool copyFileShared(Drive srcDrive, const std::string& srcPath, Drive dstDrive,
                               const std::string& dstPath);

    // ---- Directory search ----

    // The first entry of folder (other than "." and "..") that matches pattern: "*" every entry,
    // "ext" or ".ext" the names with that extension, compared without regard to case.
    static SearchHandle fFirst(Drive drive, const std::string& folder, FindData& data, const char* pattern);
    static SearchHandle fFirstShared(Drive drive, const std::string& folder, FindData& data, const char* pattern);
    // The next matching entry; false when none is left.
    static bool fNext(SearchHandle handle, FindData& data);
    // Ends the search and frees the handle; true when the host search closed without error.
    static bool fClose(SearchHandle handle);

    // The entry of path, its name compared exactly.
    static bool getFileInfo(Drive drive, const std::string& path, FindData& data);
    static bool getFileInfoShared(Drive drive, const std::string& path, FindData& data);
    static bool isDirectory(Drive drive, const std::string& path);
    static bool isFile(Drive drive, const std::string& path);

    // ---- Listings and trees ----

    // The names of the entries of folder that match pattern, in the host's order.
    static std::vector<std::string> listDirectory(Drive drive, const std::string& folder, const char* pattern);
    static std::vector<std::string> listDirectoryShared(Drive drive, const std::string& folder,
                                                        const char* pattern);
    // Appends one record per file of the tree under folder.
    static void listTree(Drive drive, const std::string& folder, std::vector<FindData>& out);
    static void listTreeShared(Drive drive, const std::string& folder, std::vector<FindData>& out);
    // Appends the paths of the files of the tree that match pattern (subfolders of every name).
    static void listTreePaths(Drive drive, const std::string& folder, std::vector<std::string>& out,
                              const char* pattern);
    static void listTreePathsShared(Drive drive, const std::string& folder, std::vector<std::string>& out,
                                    const char* pattern);
    // Deletes the tree under folder and the folder itself (the empty folder: the drive folder).
    static void deleteDirectory(Drive drive, const std::string& folder);
    static void deleteDirectoryShared(Drive drive, const std::string& folder);
    // Copies the tree under folder to the same folder of the target drive. From a drive other than USB,
    // names longer than 8 characters become "00000.ext", "00001.ext", ... per folder, and namesFile
    // (when given) gets the line "source target\r\n" per file.
    static void copyDirectory(Drive srcDrive, Drive dstDrive, const std::string& folder, FILE* namesFile);
    static void copyDirectoryShared(Drive srcDrive, Drive dstDrive, const std::string& folder, FILE* namesFile);

    // ---- File names ----

    // The text before the last "/"; empty without one.
    static std::string GetDirectory(const std::string& path);
    // The text after the last "/"; the whole path without one.
    static std::string GetFileName(const std::string& path);
    // The file name without its extension.
    static std::string GetBaseName(const std::string& path);
    // The text after the last "." of the file name; empty without one.
    static std::string GetExtension(const std::string& path);
    // The base name of name, cut so that with "~" + n it has at most 8 characters.
    static std::string shortNumberedName(const std::string& name, unsigned n);
    // out := name, or the first free short numbered form of it in folder; true when name was free.
    static bool uniqueFileName(Drive drive, const std::string& folder, const std::string& name, std::string& out);
    static bool uniqueFileNameShared(Drive drive, const std::string& folder, const std::string& name,
                                     std::string& out);
    // The same for a whole path; out keeps the folder.
    static bool uniquePath(Drive drive, const std::string& path, std::string& out);
    // An 8.3 name from the calendar clock: six hexadecimal digits of the seconds, a two-digit counter
    // of the names made in the same second, "." and the extension.
    static std::string timeStampFileName(const std::string& extension);
};
