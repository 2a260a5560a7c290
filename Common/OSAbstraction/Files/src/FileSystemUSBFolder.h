#pragma once

#include <string>

// The folder of a hosted core on the USB drive, whose file system keeps names of 8 characters.
//
// A core folder of at most 8 characters is used unchanged. A longer one is cut to its first 8
// characters, unless that name belongs to another running core: the running cores whose folders share
// their first 8 characters are ordered by their full folder names (byte order); the first keeps the plain
// cut and each further one gets the cut shortened so that "~n" fits, with the lowest n whose name no
// running core uses ("ValveHos", "ValveH~1", "ValveH~2", ..., "Valve~10"). The names are given to all
// the running cores of such a group at once, when the first of them uses the USB drive. A core keeps its
// name for as long as one of its blocks runs; only a core whose own (short) folder is that very name takes
// it over. So no two running cores ever write into the same USB folder.
namespace FileSystemUSBFolder
{
std::string Name(const std::string& directory);
}  // namespace FileSystemUSBFolder
