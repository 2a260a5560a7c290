#pragma once

#include "FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

// What the parts of the file-system layer share: the path rules, and the count of open handles.
namespace FileSystemRules
{
// A drive-relative path is valid when it is empty, or holds no "\", no zero byte and no ".."
// component, does not begin or end with "/", and is neither the error path itself nor a path below it
// (built from the error path by a caller).
bool IsValidPath(const std::string& path);

// USB to DIRECT; NONE and values above DIRECT are no drives.
bool IsDrive(FileSystem::Drive drive);

// Whether the per-core folders are switched on.
bool PerCoreFoldersEnabled();

// Whether the calling core may work on the drive. While per-core folders are on, FLASH is refused to a
// core whose block information forbids it: that panics, and the caller must then do nothing.
bool CoreMayUse(FileSystem::Drive drive);
// The path a per-core operation works on: MapCorePath of path, or the error path (after the panic of
// CoreMayUse) when the calling core may not use the drive.
std::string CorePath(FileSystem::Drive drive, const std::string& path);

// The host path of (drive, path); false for no drive and for the error path.
bool HostPath(FileSystem::Drive drive, const std::string& path, std::string& host);

// The number of files open through the layer (searches are not counted).
int32_t OpenHandleCount();

// The error text of the host for an errno value.
std::string ErrorText(int error);
}  // namespace FileSystemRules

namespace FileSystemRules
{
// Every entry of folder that matches pattern, read with fFirstShared and fNext; the search is closed
// before the caller works on the entries, so that changes to the folder cannot disturb it.
std::vector<FileSystem::FindData> ReadEntries(FileSystem::Drive drive, const std::string& folder,
                                              const char* pattern);
}  // namespace FileSystemRules
