#pragma once

#include <cstdint>
#include <vector>

// Reads of the per-grid maps of plates and sets of DVDH values (grid index to entry).
namespace ODF_GridMapAccess
{
// The grid indexes in ascending order.
template <typename Map>
std::vector<int32_t> Indexes(const Map& map)
{
    std::vector<int32_t> indexes;
    indexes.reserve(map.size());
    for (const auto& entry : map)
    {
        indexes.push_back(entry.first);
    }
    return indexes;
}

// The entry's member into out; out stays as it is without an entry.
template <typename Entry, typename Value>
void CopyMember(const Entry* entry, Value Entry::*member, Value& out)
{
    if (entry != nullptr)
    {
        out = entry->*member;
    }
}
} // namespace ODF_GridMapAccess
