#include "EETagInitDataTable.h"

#include "Mutex.h"

#include <map>
#include <utility>

namespace
{
struct Table
{
    Mutex lock;
    std::map<uint32_t, std::pair<const uint8_t*, int32_t>> entries GUARDED_BY(lock);
    uint32_t last GUARDED_BY(lock) = 0;
};

Table& table()
{
    static Table instance;
    return instance;
}
}  // namespace

namespace EETagInitDataTable
{
uint32_t Add(const uint8_t* data, int32_t size)
{
    Table& all = table();
    MutexLock hold(all.lock);
    do
        ++all.last;
    while (all.last == 0 || all.entries.contains(all.last));
    all.entries[all.last] = {data, size};
    return all.last;
}

bool Find(uint32_t reference, const uint8_t*& data, int32_t& size)
{
    Table& all = table();
    MutexLock hold(all.lock);
    const auto entry = all.entries.find(reference);
    if (entry == all.entries.end())
        return false;
    data = entry->second.first;
    size = entry->second.second;
    return true;
}

void Remove(uint32_t reference)
{
    Table& all = table();
    MutexLock hold(all.lock);
    all.entries.erase(reference);
}
}  // namespace EETagInitDataTable
