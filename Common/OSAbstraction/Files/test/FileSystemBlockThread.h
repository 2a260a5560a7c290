#pragma once

#include "OSUtil.h"

#include <cstdint>
#include <thread>

// Runs body on a thread of its own that is registered as an external process of block, so that the
// file system sees the block's information as that of the calling core.
template <class Body>
void RunInBlock(int32_t block, Body&& body)
{
    constexpr int32_t pid = 0x1F5E0001;
    std::thread thread([&] {
        RegisterExternalProcess("FileSystemTestCore", pid, block);
        body();
        UnregisterExternalProcess(pid);
    });
    thread.join();
}
