#pragma once

#include <string>

// Whether a host path leads through no link, found in one look at the whole path. Any thread may call it.
class LinkFreePath
{
public:
    // Every name of the path exists and none is a symbolic link. False when a name is missing, cannot be
    // looked at, or is a link, and where the system cannot tell.
    static bool Holds(const std::string& path);
};
