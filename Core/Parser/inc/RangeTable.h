#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RangeEntry.h"

// The named ranges of one Parser, found by name (exactly) or by id (1-based position). It starts with
// the four base ranges "int", "float", "str" and "instr"; processes add ranges by definition texts
// such as "0..250 STEP 0.1" or "-1;1..32 STEP 1".
//
// Owned by one Parser and used by its thread; other threads only read it through the shell listings.
class RangeTable
{
public:
    static constexpr int32_t ID_INT = 1;
    static constexpr int32_t ID_FLOAT = 2;
    static constexpr int32_t ID_STR = 3;
    static constexpr int32_t ID_INSTR = 4;

    RangeTable();

    RangeEntry* find(const std::string& name);
    RangeEntry* byId(int32_t id);
    const RangeEntry* byId(int32_t id) const;
    int32_t count() const { return static_cast<int32_t>(entries.size()); }

    // Unknown ids answer false, -1, 0, -1 and an undefined value.
    bool checkById(const FixedPoint& value, int32_t id) const;
    bool checkIntById(int32_t value, int32_t id) const;
    bool checkStrById(const std::string& text, int32_t id) const;
    int64_t ordinalById(int32_t id, const FixedPoint& value) const;
    int32_t widthById(int32_t id) const;
    int32_t precisionById(int32_t id) const;
    FixedPoint valueAtById(int32_t id, int64_t ordinal) const;

    // Adds one interval to the range of that name (made when new). 0 when added; the existing base type
    // when the name has another one (nothing added).
    int32_t addRange(const std::string& name, int32_t baseType, FixedPoint lower, FixedPoint upper,
                     const FixedPoint& step);
    // Adds every interval of the definition; false at the first one whose numbers do not read (those
    // before it stay added). An empty definition makes a range without intervals (no restriction).
    bool defineRanges(const std::string& name, int32_t baseType, const std::string& definition);
    std::string dump() const;

private:
    std::vector<RangeEntry> entries;
};
