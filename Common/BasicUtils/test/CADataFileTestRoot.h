#pragma once

#include "DataFileKey.h"
#include "FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A root folder of its own for one data-file test: a fresh temporary folder set as the file-system
// root and started, removed with everything in it at the end.
class CADataFileTestRoot
{
public:
    CADataFileTestRoot() : previousRoot(sFileSystemRoot)
    {
        char pattern[] = "/tmp/CADataFileTestXXXXXX";
        folder = ::mkdtemp(pattern);
        SetFileSystemRoot((folder + "/").c_str());
        FileSystem::Init(false);
    }
    ~CADataFileTestRoot()
    {
        FileSystem::Deinit(false);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        sFileSystemRoot = previousRoot;
    }
    CADataFileTestRoot(const CADataFileTestRoot&) = delete;
    CADataFileTestRoot& operator=(const CADataFileTestRoot&) = delete;

    std::string Host(const std::string& relative) const { return folder + "/" + relative; }

    // A file on the FLASH drive, written or read byte by byte on the host.
    void WriteFlash(const std::string& path, const std::string& bytes) const
    {
        std::filesystem::path host = Host("FLASH/" + path);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }
    std::string ReadFlash(const std::string& path) const { return ReadHost(Host("FLASH/" + path)); }
    bool FlashExists(const std::string& path) const { return std::filesystem::exists(Host("FLASH/" + path)); }

    // Puts the cipher key file of this root in place before its first use (instead of a random key).
    void SetKey(const std::string& material) const
    {
        std::ofstream(DataFileKey::HostPath(), std::ios::binary) << material;
    }
    static std::string ReadHost(const std::string& host)
    {
        std::ifstream stream(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

private:
    std::string previousRoot;
    std::string folder;
};
