// Reads arbitrary bytes as the version store "VersInfo.txt" and as "BoardInfo.txt", for the main and
// the resident firmware: construction must neither crash nor read outside the bytes, every value it
// answers must fit the store's fields, and what it wrote back must read back the same.
#include "Assertion.h"
#include "FileSystem.h"
#include "VersionInfoImplementationLocal.h"
#include "support/FuzzRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
const char* const KNOWN_KEYS[] = {"Type",        "OrigType",    "TrueType",   "LastType",    "SerNo",
                                  "LastSerNo",   "Revision",    "BuildNo",    "PrevRevision", "PrevBuildNo",
                                  "ResRevision", "ResBuildNo",  "NickName",   "ManufactDate", "ColdStart"};
// A store full of known keys (one key many times) makes the main firmware panic; the run goes on as
// the panic returns.
int IgnorePanic(const char*, int, const char*)
{
    return 1;
}

void Write(const char* path, const std::string& bytes)
{
    FILE* file = FileSystem::fopen(FileSystem::FLASH, path, "wb");
    if (file == nullptr)
        std::abort();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || !FileSystem::fclose(file))
        std::abort();
}

void Check(bool resident, const std::string& input)
{
    Write("VersInfo.txt", input);
    Write("BoardInfo.txt", input);
    std::string values[std::size(KNOWN_KEYS)];
    bool found[std::size(KNOWN_KEYS)];
    {
        VersionInfoImplementationLocal implementation(resident);
        if (implementation.GetBoardInfo().size() > 255 || implementation.GetSerNo().size() > 30)
            std::abort();
        for (size_t index = 0; index < std::size(KNOWN_KEYS); ++index)
        {
            found[index] = implementation.LookupStatic(KNOWN_KEYS[index], values[index]);
            if (values[index].size() > 30)
                std::abort();
        }
    }
    // The next start sees the same values.
    VersionInfoImplementationLocal again(resident);
    for (size_t index = 0; index < std::size(KNOWN_KEYS); ++index)
    {
        std::string value;
        if (again.LookupStatic(KNOWN_KEYS[index], value) != found[index] || value != values[index])
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("VersionFilesFuzz");
    setPanicHandler(&IgnorePanic);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    Check(false, input);
    Check(true, input);
    return 0;
}
