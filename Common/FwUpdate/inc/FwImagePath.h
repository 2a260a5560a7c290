#pragma once

#include <string>

// The paths that the file sections of an update image name, relative to their drive: only a path
// that stays inside the drive folder is taken.
namespace FwImagePath
{
// Not empty, free of "\" and of zero bytes, and every "/"-separated component neither empty, "." nor
// "..": no absolute path, no way up and not the drive folder itself.
bool IsDrivePath(const std::string& path);
}  // namespace FwImagePath
