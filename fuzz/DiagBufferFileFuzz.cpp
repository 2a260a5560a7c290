// Reads arbitrary bytes as the FLASH file of a diagnosis buffer ("Diag/Buf/F" + name) in each time-stamp
// mode, as the buffer reads it at start and for a dump: nothing may crash or read outside the bytes, the
// buffer keeps no more entries than its lines, and it takes entries afterwards as before.
#include "DiagBufInfo.h"
#include "DiagEntry.h"
#include "DiagKinds.h"
#include "FileSystem.h"
#include "FlashBufDesc.h"
#include "Mutex.h"
#include "support/FuzzRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace
{
void Write(const std::string& path, const std::string& bytes)
{
    FileSystem::mkdir(FileSystem::FLASH, "Diag/Buf");
    FILE* file = FileSystem::fopen(FileSystem::FLASH, path, "wb");
    if (file == nullptr)
        std::abort();
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || !FileSystem::fclose(file))
        std::abort();
}

void ReadBack(int32_t timeMode, int32_t lines)
{
    // Without a flash process of the calling block the buffer's writes are dropped: the file stays.
    FlashBufDesc buffer("FZ", "%s", DIAG_FLASH, lines, timeMode);
    MutexLock guard(buffer.lock());
    buffer.init();
    std::deque<std::string> entries;
    buffer.copyEntries(entries);
    if (entries.size() > static_cast<size_t>(lines))
        std::abort();
    DiagBufInfo info;
    buffer.getInfo(info);
    buffer.dump();
    buffer.enter(DiagEntry{"after", info.lastEntryTime, 0});
    entries.clear();
    buffer.copyEntries(entries);
    if (entries.empty() || entries.size() > static_cast<size_t>(lines))
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("DiagBufferFileFuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    Write(std::string(FlashBufDesc::FOLDER) + "FZ", input);
    const int32_t lines = size > 0 ? 1 + data[0] % 12 : 3;
    for (const int32_t timeMode : {DIAG_TS_NONE, DIAG_TS_SECONDS, DIAG_TS_MILLISECONDS})
        ReadBack(timeMode, lines);
    return 0;
}
