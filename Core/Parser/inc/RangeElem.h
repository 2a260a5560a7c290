#pragma once

#include <cstdint>
#include <string>

#include "FixedPoint.h"

class TraceScope;

// One interval of a named range: optional lower and upper bounds and an optional step, compared at a
// number of decimals (the precision). Values inside the interval are counted from the lower bound in
// units of the last decimal (the ordinal), in 64 bits, so that nine decimals over the whole 32-bit
// integer range stay exact.
//
// Owned by the range table of one Parser and used by that Parser's thread only.
class RangeElem
{
public:
    static constexpr int32_t BOUND_NONE = 0;
    static constexpr int32_t BOUND_LOWER = 1;
    static constexpr int32_t BOUND_UPPER = 2;
    static constexpr int32_t BOUND_BOTH = 3;
    static constexpr int32_t MAX_PRECISION = 9;

    // A precision other than -1 outside 0 to 9 counts as 9.
    explicit RangeElem(int32_t precision);

    // Each raises the precision to the decimals of the value (unless it is -1) and stores the value with
    // that many decimals.
    void setLower(FixedPoint value);
    void setUpper(FixedPoint value);
    // Raises the precision to the largest of its own and the decimals of step, upper and lower bound.
    void setStep(FixedPoint value);

    bool check(const FixedPoint& value) const;
    bool checkInt(int32_t value) const;
    // The length of the text, checked as a number.
    bool checkStr(const std::string& text) const;

    // The value's distance from the lower bound in units of the last decimal; -1 outside the bounds.
    int64_t indexOf(const FixedPoint& value) const;
    // The lower bound plus ordinal units of the last decimal; the value -1 beyond the span.
    FixedPoint valueAt(int64_t ordinal) const;
    // Units of the last decimal from lower to upper bound.
    int64_t getSpan() const { return span; }
    const FixedPoint& getUpper() const { return mUpper; }
    int32_t getPrecision() const { return precision; }
    std::string text() const;

    // The scope under which range checks trace their arithmetic.
    static TraceScope& checkScope();

private:
    // The decimals that ordinals count in.
    int32_t unitDecimals() const { return precision < 0 ? 0 : precision; }
    void updateSpan();

    int32_t bounds = BOUND_NONE;
    FixedPoint mUpper;
    FixedPoint mLower;
    FixedPoint mStep;
    int32_t precision;
    int64_t span = 0;
};
