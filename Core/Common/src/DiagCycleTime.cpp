#include "DiagCycleTime.h"

#include "Mutex.h"
#include "OSUtilProcessInfo.h"

#include <cstdio>
#include <deque>
#include <map>

namespace
{
struct CycleTimeBuffers
{
    Mutex lock;
    std::map<int32_t, std::deque<std::string>> byBlock GUARDED_BY(lock);
};

CycleTimeBuffers& buffers()
{
    static CycleTimeBuffers table;
    return table;
}
}  // namespace

DiagCycleTime::DiagCycleTime() : block(OSUtil::GetCurrentBlock()) {}

DiagCycleTime::~DiagCycleTime() = default;

void DiagCycleTime::enter(const char* name, int32_t value)
{
    char number[16];
    std::snprintf(number, sizeof number, ", %d", static_cast<int>(value));
    CycleTimeBuffers& table = buffers();
    MutexLock guard(table.lock);
    std::deque<std::string>& entries = table.byBlock[block];
    if (entries.size() >= MAX_ENTRIES)
        entries.pop_front();
    entries.push_back(std::string(name) + number);
}

void DiagCycleTime::clear()
{
    CycleTimeBuffers& table = buffers();
    MutexLock guard(table.lock);
    table.byBlock.erase(block);
}

std::vector<std::string> DiagCycleTime::entriesOfBlock(int32_t block)
{
    CycleTimeBuffers& table = buffers();
    MutexLock guard(table.lock);
    const auto entries = table.byBlock.find(block);
    if (entries == table.byBlock.end())
        return {};
    return {entries->second.begin(), entries->second.end()};
}
