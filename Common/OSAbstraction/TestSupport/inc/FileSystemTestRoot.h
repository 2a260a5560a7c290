#pragma once

#include "FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A root folder of its own for one test: a fresh temporary folder that becomes the file-system root
// (with its trailing "/"), started with Init and removed with everything in it at the end. Used on the
// test's thread.
class FileSystemTestRoot
{
public:
    explicit FileSystemTestRoot(bool perCore = false) : previousRoot(GetFileSystemRoot()), perCore(perCore)
    {
        char pattern[] = "/tmp/FileSystemTestXXXXXX";
        folder = ::mkdtemp(pattern);
        SetFileSystemRoot((folder + "/").c_str());
        FileSystem::Init(perCore);
    }
    ~FileSystemTestRoot()
    {
        FileSystem::Deinit(perCore);
        std::error_code error;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(folder, error);
        SetFileSystemRoot(previousRoot.c_str());
    }
    FileSystemTestRoot(const FileSystemTestRoot&) = delete;
    FileSystemTestRoot& operator=(const FileSystemTestRoot&) = delete;

    // The root folder without its trailing "/".
    const std::string& Folder() const { return folder; }
    // The root with its trailing "/", as the layer keeps it.
    std::string Root() const { return folder + "/"; }
    // The host path of a folder or file below the root.
    std::string Host(const std::string& relative) const { return folder + "/" + relative; }

    // Writes a host file below the root, with its folders.
    void Write(const std::string& relative, const std::string& content) const
    {
        std::filesystem::path path = Host(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // The content of a host file below the root; empty when it cannot be read.
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(Host(relative), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    bool HostExists(const std::string& relative) const
    {
        std::error_code error;
        return std::filesystem::exists(Host(relative), error);
    }

private:
    std::string previousRoot;
    bool perCore;
    std::string folder;
};
