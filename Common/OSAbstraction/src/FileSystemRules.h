#pragma once

#include "FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

// What the parts of the file-system layer share: the path rules, the calling core's rights and the
// count of open handles.
namespace FileSystemRules
{
// A drive-relative path is valid when it is empty, or holds no "\", no zero byte and no ".."
// component, does not begin or end with "/", and is not the error path itself.
bool IsValidPath(const std::string& path);

// USB to DIRECT; NONE and values above DIRECT are no drives.
bool IsDrive(FileSystem::Drive drive);

// Whether the per-core folders are switched on.
bool PerCoreFoldersEnabled();

// Whether the calling core may use the drive: FLASH is refused (with a panic) to a block whose
// information does not allow it while per-core folders are on.
bool CoreMayUse(FileSystem::Drive drive);

// The per-core form of a path: false (after the panic) when the calling core may not use the drive,
// else mapped := MapCorePath(drive, path).
bool MapForCore(FileSystem::Drive drive, const std::string& path, std::string& mapped);

// The host path of (drive, path); false for no drive and for the error path.
bool HostPath(FileSystem::Drive drive, const std::string& path, std::string& host);

// The number of files open through the layer.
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
