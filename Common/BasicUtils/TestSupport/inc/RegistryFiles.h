#pragma once

#include "FileSystemTestRoot.h"
#include "RegProcess.h"

#include <cstdint>
#include <string>

// The registry process in a block of its own over a root folder of its own, which writes the entries'
// files while it lives. Made, used and dropped on the test's thread.
class RegistryFiles
{
public:
    RegistryFiles();
    ~RegistryFiles();
    RegistryFiles(const RegistryFiles&) = delete;
    RegistryFiles& operator=(const RegistryFiles&) = delete;

    // Once every write handed over before has reached its file, the values of the group for the core are
    // forgotten and read back from the core's files, as at a restart.
    void ReloadAfterWrites(const std::string& core, const std::string& group);
    // Whether the registry process can write the group's file of the core: a folder that stands where the
    // file's replacement goes makes its writes fail, as a full drive does.
    void SetWritable(const std::string& core, const std::string& group, bool writable) const;

private:
    FileSystemTestRoot root;
    int32_t block = 0;
    int32_t pid = 0;
    RegProcess process;
};
