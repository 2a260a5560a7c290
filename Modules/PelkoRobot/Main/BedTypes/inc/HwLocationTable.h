#pragma once

#include "HwLocation.h"
#include "Vector3.h"

#include <cstdint>
#include <map>
#include <vector>

// The fixed table of the bed's hardware locations, by location index. One instance for the program,
// built on first use and read-only afterwards, so any thread may read it.
class HwLocationTable
{
public:
    static const HwLocationTable& instance();

    // Copies the location of that index into out and answers true; false, with out unchanged, when the
    // table has no such index.
    bool find(int32_t index, HwLocation& out) const;
    // The location indices, ascending.
    std::vector<int32_t> indices() const;
    // The nominal origin of every location, by index.
    const std::map<int32_t, Vector3>& positions() const { return mPositions; }

private:
    HwLocationTable();

    std::map<int32_t, Vector3> mPositions;
    std::map<int32_t, HwLocation> mLocations;
};
