#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FixedPoint.h"
#include "RangeElem.h"

// One named range: its base type and the intervals that accept a value. A value's ordinal counts all
// values of the intervals before it, so that the compressed form of a command can store a small number.
//
// Owned by the range table of one Parser and used by that Parser's thread only.
class RangeEntry
{
public:
    static constexpr int32_t BASE_INT = 1;
    static constexpr int32_t BASE_FLOAT = 2;
    static constexpr int32_t BASE_STR = 3;
    static constexpr int32_t BASE_INSTR = 4;

    RangeEntry(int32_t baseType, const std::string& name, int32_t id, int32_t precision);

    // True without intervals; otherwise when one interval accepts.
    bool check(const FixedPoint& value) const;
    bool checkInt(int32_t value) const;
    bool checkStr(const std::string& text) const;
    // -1 when no interval holds the value (and for a fraction in an integer range).
    int64_t ordinal(const FixedPoint& value) const;
    // Undefined decimals beyond the last interval.
    FixedPoint valueAt(int64_t ordinal) const;
    // Bytes of a compressed value; -1 for a string or instruction range without intervals.
    int32_t width() const;
    // A zero step over a fixed-point interval of more than one value makes the range continuous
    // (precision 9) when its precision is not set yet.
    void addElement(const FixedPoint& lower, const FixedPoint& upper, const FixedPoint& step);
    std::string text() const;

    int32_t getBaseType() const { return baseType; }
    const std::string& getName() const { return name; }
    int32_t getId() const { return id; }
    int32_t getPrecision() const { return precision; }
    void setPrecision(int32_t value) { precision = value; }
    const std::vector<RangeElem>& getElements() const { return elements; }

    // "int", "float", "str", "instr", or "???".
    static const char* baseName(int32_t baseType);

private:
    int32_t baseType;
    std::string name;
    int32_t id;
    std::vector<RangeElem> elements;
    int32_t precision;
};
