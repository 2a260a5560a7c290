// Reads arbitrary bytes as the files of the static core's non-volatile memory ("System/NV": the pages
// "NV_IMMEDIATE_<n>.bin", the images "NV_PERIODIC.bin" and "NV_POWER.bin" and their rescue files), as
// the core's handler reads them when it starts: the input is cut into the files at each "#NV#" (an
// empty piece is a missing file), and with its first byte odd each file begins with the version text of
// the running firmware, so that the files may start the memory WARM. Nothing may crash, panic or read
// outside the files, every block then reads and writes, and the core stops with its files written.
#include "FileSystem.h"
#include "NVRAMHandler.h"
#include "VersionInfo.h"
#include "support/FuzzRoot.h"
#include "support/NVRAMFuzzCore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const char* const FILES[] = {"NV_IMMEDIATE_0.bin",     "NV_IMMEDIATE_1.bin", "NV_PERIODIC.bin",
                             "NV_PERIODIC_RESCUE.bin", "NV_POWER.bin",       "NV_POWER_SWITCH_RESCUE.bin"};
const char* const SEPARATOR = "#NV#";

std::string gFolder;

void Put(const std::string& name, const std::string& bytes)
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, std::string("System/NV/") + name, "wb");
    if (file == nullptr)
        std::abort();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || !FileSystem::fclose(file))
        std::abort();
}

// Starts a static core with one block of each class from the files, reads and writes the blocks, and
// stops the core.
void StartAndStop()
{
    std::vector<int32_t> handles;
    const NVRAMFuzzCore core("NvFilesFuzz", 2, [&](InitSignal&) {
        const uint8_t defaults[40] = {1, 2, 3, 4};
        for (int32_t storageClass = 0; storageClass < 3; ++storageClass)
            for (const int32_t size : {4, 40})
                handles.push_back(NVRAMHandler::instanceForCore()->allocate(
                    "B" + std::to_string(storageClass) + "_" + std::to_string(size), size, defaults, storageClass));
    });
    core.Run([&] {
        NVRAMHandler* handler = NVRAMHandler::instanceForCore();
        for (size_t at = 0; at < handles.size(); ++at)
        {
            uint8_t bytes[40] = {};
            const int32_t size = at % 2 == 0 ? 4 : 40;
            if (!handler->read(handles[at], bytes, size))
                std::abort();
            bytes[0] ^= 0x5A;
            if (!handler->write(handles[at], bytes, size))
                std::abort();
        }
    });
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gFolder = MakeFuzzRoot("NVRAMFilesFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 24 * 1024)
        return 0;
    std::error_code error;
    std::filesystem::remove_all(gFolder + "/FLASH/System/NV", error);
    FileSystem::mkdir(FileSystem::FLASH, "System");
    FileSystem::mkdir(FileSystem::FLASH, "System/NV");
    // The version text of the running firmware: the type, the revision and the build number, NUL padded.
    std::string version;
    if ((data[0] & 1) != 0)
    {
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        version = VersionInfo::GetOwnType() + "01.000042";
        VersionInfo::Deinit();
        version.resize(30, '\0');
    }
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t start = 0;
    for (const char* name : FILES)
    {
        if (start > input.size())
            break;
        size_t end = input.find(SEPARATOR, start);
        if (end == std::string::npos)
            end = input.size();
        // An empty piece is a file that is missing.
        if (end > start)
            Put(name, version + input.substr(start, end - start));
        start = end + std::char_traits<char>::length(SEPARATOR);
    }
    StartAndStop();
    return 0;
}
