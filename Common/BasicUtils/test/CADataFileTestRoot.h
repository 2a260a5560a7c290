#pragma once

#include "DataFileKey.h"
#include "FileSystemTestRoot.h"

#include <fstream>
#include <string>

// A root folder of its own for one data-file test (a FileSystemTestRoot without per-core folders), with
// the files of its FLASH drive written and read byte by byte on the host.
class CADataFileTestRoot : public FileSystemTestRoot
{
public:
    void WriteFlash(const std::string& path, const std::string& bytes) const { Write("FLASH/" + path, bytes); }
    std::string ReadFlash(const std::string& path) const { return Read("FLASH/" + path); }
    bool FlashExists(const std::string& path) const { return HostExists("FLASH/" + path); }

    // Puts the cipher key file of this root in place before its first use (instead of a random key).
    void SetKey(const std::string& material) const
    {
        std::ofstream(DataFileKey::HostPath(), std::ios::binary) << material;
    }
};
