// Debug-shell commands that copy, delete and list the files of the drives. Every path a user gives is
// drive-relative and shared; the path rules of the file system keep it inside its drive folder.

#include "FileSystem.h"
#include "FileSystemRules.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The folders and files the target check makes on FLASH: TARGET_CHECK_FANOUT of each at every level.
const char* const TARGET_CHECK_FOLDER = "test";
constexpr int TARGET_CHECK_FANOUT = 4;

// Whether the path stays inside the drive folders of FLASH and USB, the drives these commands use; a
// path that would leave them (by "..", an absolute path or a link that leads out) is refused with a
// line that names it, and the command answers its parameter error.
bool IsPathAllowed(const std::string& path)
{
    std::string flash;
    std::string usb;
    if (FileSystemRules::HostPath(FileSystem::FLASH, path, flash) && FileSystemRules::HostPath(FileSystem::USB, path, usb))
        return true;
    TRACE_FORCE_STREAM("path refused (outside the drive): " << path);
    return false;
}

// The quoted path of a command; false when it is missing, not quoted or refused.
bool ReadPath(StringTokenizer& arguments, std::string& path)
{
    return arguments.NextQuoted(path) && IsPathAllowed(path);
}

// The optional quoted path of a command: the empty path (the drive's top folder) when none is given;
// false when the parameter given is not quoted or refused.
bool ReadOptionalPath(StringTokenizer& arguments, std::string& path)
{
    path.clear();
    return arguments.AtEnd() || ReadPath(arguments, path);
}

// Makes a file writable when it is read-only, removes it and reports the removal.
void DeleteFlashFile(const FileSystem::FindData& file)
{
    if (file.readOnly)
        FileSystem::setReadOnlyShared(FileSystem::FLASH, file.path, false);
    if (FileSystem::removeShared(FileSystem::FLASH, file.path))
        TRACE_FORCE_STREAM("delete file " << file.path);
}

const char* MountText(FileSystem::Drive drive)
{
    return FileSystem::GetDriveState(drive) == FileSystem::MOUNTED ? "MOUNTED" : "UNMOUNTED";
}

// Lists a folder of a drive with its subfolders: folders as a header line, files with their size.
void ListFolder(FileSystem::Drive drive, const std::string& folder)
{
    for (const FileSystem::FindData& entry : FileSystemRules::ReadEntries(drive, folder, "*"))
    {
        if (entry.isFile == 0)
        {
            TRACE_FORCE_STREAM("##### Dir: " << entry.path << " #####");
            ListFolder(drive, entry.path);
        }
        else
        {
            TRACE_FORCE_STREAM(entry.path << "  " << entry.size);
        }
    }
}

int FileSysCopyFlashToUSB(StringTokenizer& arguments)
{
    std::string path;
    if (!ReadOptionalPath(arguments, path))
        return TraceFunction::PARAMETER_ERROR;
    // F_NAMES.TXT tells which file of FLASH became which numbered name on the USB stick.
    FILE* names = FileSystem::fopenShared(FileSystem::USB, "F_NAMES.TXT", "wb");
    FileSystem::copyDirectoryShared(FileSystem::FLASH, FileSystem::USB, path, names);
    if (names != nullptr)
        (void)FileSystem::fclose(names);  // a listing for the user; fclose traces a failure
    return TraceFunction::SUCCESS;
}

int FileSysCopyUSBToFlash(StringTokenizer& arguments)
{
    std::string path;
    if (!ReadOptionalPath(arguments, path))
        return TraceFunction::PARAMETER_ERROR;
    FileSystem::copyDirectoryShared(FileSystem::USB, FileSystem::FLASH, path, nullptr);
    return TraceFunction::SUCCESS;
}

// Deletes the file or folder of the path on FLASH, or the files of its folder that "*.*" or "*.<ext>"
// selects.
int FileSysDelete(StringTokenizer& arguments)
{
    std::string path;
    if (!ReadPath(arguments, path))
        return TraceFunction::PARAMETER_ERROR;
    FileSystem::FindData entry;
    if (FileSystem::getFileInfoShared(FileSystem::FLASH, path, entry))
    {
        if (entry.isFile == 0)
            FileSystem::deleteDirectoryShared(FileSystem::FLASH, path);
        else
            DeleteFlashFile(entry);
        return TraceFunction::SUCCESS;
    }
    // "*.*" gives the pattern "*" (every file), "*.txt" the pattern "txt"; a lone "*" selects nothing.
    const std::string extension = FileSystem::GetExtension(path);
    if (FileSystem::GetBaseName(path) != "*" || extension.empty())
        return TraceFunction::SUCCESS;
    for (const FileSystem::FindData& file :
         FileSystemRules::ReadEntries(FileSystem::FLASH, FileSystem::GetDirectory(path), extension.c_str()))
    {
        if (file.isFile == 1)
            DeleteFlashFile(file);
    }
    return TraceFunction::SUCCESS;
}

int FileSysDeleteDir(StringTokenizer& arguments)
{
    std::string path;
    if (!ReadOptionalPath(arguments, path))
        return TraceFunction::PARAMETER_ERROR;
    FileSystem::deleteDirectoryShared(FileSystem::FLASH, path);
    return TraceFunction::SUCCESS;
}

// Shows the drive states, then writes, lists and deletes a small tree on FLASH.
int FileSysTargetCheck(StringTokenizer&)
{
    TRACE_FORCE_STREAM("USB state: " << MountText(FileSystem::USB));
    TRACE_FORCE_STREAM("FLASH state: " << MountText(FileSystem::FLASH));
    TRACE_FORCE_STREAM("ATA state: " << MountText(FileSystem::ATA));
    const std::string folder = TARGET_CHECK_FOLDER;
    for (int i = 0; i < TARGET_CHECK_FANOUT; ++i)
    {
        for (int j = 0; j < TARGET_CHECK_FANOUT; ++j)
        {
            for (int k = 0; k < TARGET_CHECK_FANOUT; ++k)
            {
                const std::string path = folder + "/" + std::to_string(i) + "/" + std::to_string(j) + "/file" +
                                         std::to_string(k) + ".txt";
                FILE* file = FileSystem::fopenShared(FileSystem::FLASH, path, "w");
                if (file == nullptr)
                    continue;
                std::fputs(path.c_str(), file);
                (void)FileSystem::fclose(file);  // a test file of the shell; fclose traces a failure
            }
        }
    }
    std::vector<FileSystem::FindData> files;
    FileSystem::listTreeShared(FileSystem::FLASH, folder, files);
    for (const FileSystem::FindData& file : files)
        TRACE_FORCE_STREAM(file.path);
    FileSystem::deleteDirectoryShared(FileSystem::FLASH, folder);
    return TraceFunction::SUCCESS;
}

int FileSysListAllFiles(StringTokenizer&)
{
    struct ListedDrive
    {
        FileSystem::Drive drive;
        const char* header;
    };
    static const ListedDrive drives[] = {
        {FileSystem::FLASH, "\r\n\r\nFileSystem::FLASH "},
        {FileSystem::RAM, "\r\n\r\nFileSystem::RAM "},
        {FileSystem::USB, "\r\n\r\nFileSystem::USB "},
    };
    for (const ListedDrive& listed : drives)
    {
        TRACE_FORCE_STREAM(listed.header);
        if (FileSystem::GetDriveState(listed.drive) != FileSystem::UNMOUNTED)
            ListFolder(listed.drive, "");
        else
            TRACE_FORCE_STREAM("Drive not mounted");
    }
    return TraceFunction::SUCCESS;
}

// Registered in this order: the shell takes the first usage text that begins with the name it is
// given, so FileSysDelete must come before FileSysDeleteDir.
TraceFunction copyFlashToUsbFunction(&FileSysCopyFlashToUSB,
                                     "FileSysCopyFlashToUSB (path = \"\") - copies all files from Flash/path to "
                                     "USB/path");
TraceFunction copyUsbToFlashFunction(&FileSysCopyUSBToFlash,
                                     "FileSysCopyUSBToFlash (path = \"\") - copies all files from USB/path to "
                                     "Flash/path ");
TraceFunction deleteFunction(&FileSysDelete,
                             "FileSysDelete (path = \"<path/filename.ext>\") - deletes all files and dirs that "
                             "match, allows *.* and *.<ext> as file specifier");
TraceFunction deleteDirFunction(&FileSysDeleteDir,
                                "FileSysDeleteDir (path = \"\") - deletes all files and directory on flash");
TraceFunction targetCheckFunction(&FileSysTargetCheck, "FileSysTargetCheck executes test functions on target");
TraceFunction listAllFilesFunction(&FileSysListAllFiles,
                                   "FileSysListAllFiles lists all files and directories of all drives");
}  // namespace
