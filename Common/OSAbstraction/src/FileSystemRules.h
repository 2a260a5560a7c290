#pragma once

#include "FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

// What the parts of the file-system layer share: the path rules, and the count of open handles.
namespace FileSystemRules
{
// A drive-relative path is valid when it is empty, or holds no "\", no zero byte and no ".."
// component, does not begin or end with "/", and is not the error path itself.
bool IsValidPath(const std::string& path);

// USB to DIRECT; NONE and values above DIRECT are no drives.
bool IsDrive(FileSystem::Drive drive);

// Whether the per-core folders are switched on.
bool PerCoreFoldersEnabled();

// The host path of (drive, path); false for no drive and for the error path.
bool HostPath(FileSystem::Drive drive, const std::string& path, std::string& host);

// The number of files and searches open through the layer.
int32_t OpenHandleCount();
// Count a search that was started, or one that was ended (never below 0); each answers the new count.
int32_t CountOpenedSearch();
int32_t CountClosedSearch();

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
