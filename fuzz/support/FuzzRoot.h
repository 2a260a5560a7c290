#pragma once

#include "FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

// Makes a fresh folder under /tmp the firmware's file-system root for a fuzz target and removes it when
// the target ends; answers the folder's path (without a trailing "/"). Called once, from the target's
// LLVMFuzzerInitialize.
inline std::string MakeFuzzRoot(const std::string& target)
{
    static std::string folder;
    std::string pattern = "/tmp/" + target + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    folder = pattern;
    SetFileSystemRoot((folder + "/").c_str());
    FileSystem::Init(false);
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    });
    return folder;
}
