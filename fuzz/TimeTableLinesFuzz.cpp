// Reads arbitrary bytes as the time table's lines in NV-RAM ("TT_1" ... "TT_n", each line's width from
// the first input byte), as the time table loads them at start: nothing may crash or read outside the
// bytes, every line is either handed to the Parser or becomes free, and the free and used lines add up
// to the lines allocated. What goes to the Parser is freed by a process that stands in for it.
#include "NvBlockStore.h"
#include "OSUtil.h"
#include "RunnableObject.h"
#include "TTStorage.h"
#include "TimeTableSignals.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Frees whatever it is sent.
class Sink : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override { signal->free(); }
};

// The blocks in memory; a new one takes the next bytes of the input.
class InputStore final : public NvBlockStore
{
public:
    bool allocate(const std::string& name, uint32_t size, int32_t) override
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<uint8_t> bytes(size, 0);
        const size_t taken = std::min<size_t>(size, input.size() - std::min(at, input.size()));
        if (taken > 0)
            std::memcpy(bytes.data(), input.data() + at, taken);
        at += taken;
        blocks[name] = std::move(bytes);
        return true;
    }
    bool read(const std::string& name, void* data, uint32_t size) override
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto found = blocks.find(name);
        if (found == blocks.end() || found->second.size() != size)
            return false;
        std::memcpy(data, found->second.data(), size);
        return true;
    }
    bool write(const std::string& name, const void* data, uint32_t size) override
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto found = blocks.find(name);
        if (found == blocks.end() || found->second.size() != size)
            return false;
        std::memcpy(found->second.data(), data, size);
        return true;
    }
    void reset(const uint8_t* data, size_t size)
    {
        std::lock_guard<std::mutex> guard(lock);
        input.assign(data, data + size);
        at = 0;
        blocks.clear();
    }

private:
    std::mutex lock;
    std::vector<uint8_t> input;
    size_t at = 0;
    std::map<std::string, std::vector<uint8_t>> blocks;
};

struct Harness
{
    Harness()
    {
        sinkPid = OSUtil::CreateProcess(&sink, "Sink", 8192, 20, 0, 0);
        OSUtil::StartProcess(sinkPid);
        NvBlockStore::install(&store);
    }
    Sink sink;
    int32_t sinkPid;
    InputStore store;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept to the end of the run: its process never stops.
    static Harness* harness = new Harness();
    if (size < 2 || size > 8 * 1024)
        return 0;
    const auto width = static_cast<uint16_t>(2 + data[0] % 60);
    const int32_t count = 1 + data[1] % 16;
    harness->store.reset(data + 2, size - 2);
    TTStorage storage;
    storage.setNvEnabled(true);
    storage.allocate(width, count);
    if (storage.getLineCount() != count)
        std::abort();
    const int used = storage.loadLines(harness->sinkPid);
    if (used < 0 || used > count || storage.freeLines() != static_cast<size_t>(count - used))
        std::abort();
    // Lines that the Parser cannot rebuild become free again.
    for (int32_t handle = 1; handle <= count; ++handle)
    {
        const std::string line = storage.readLine(handle);
        if (line.size() != static_cast<size_t>(width + TTStorage::HEADER_SIZE))
            std::abort();
        if (line[0] != 'N' && line[0] != 'd')
            continue;
        uint32_t time = 0;
        for (int byte = 0; byte < 4; ++byte)
            time |= static_cast<uint32_t>(static_cast<uint8_t>(line[2 + byte])) << (8 * byte);
        const LoadTTLineNVSignal loaded(line.substr(TTStorage::HEADER_SIZE), line[0] == 'd', time, handle);
        if (!storage.lineLoaded(loaded).empty())
            std::abort();
    }
    if (storage.freeLines() != static_cast<size_t>(count))
        std::abort();
    (void)storage.dumpLines();
    return 0;
}
