#include "RangeElem.h"

#include "Trace.h"

#include <algorithm>

namespace
{
// Every bound and value compares exactly at the largest number of decimals.
int64_t exact(const FixedPoint& value)
{
    return value.getRaw64At(RangeElem::MAX_PRECISION);
}

void applyDecimals(FixedPoint& value, int32_t precision)
{
    if (precision != -1)
        value.setDecimals(precision);
}
}  // namespace

TraceScope& RangeElem::checkScope()
{
    static TraceScope scope("ParserRangeCheck");
    return scope;
}

namespace
{
// Registered before main, so that the shell lists the scope and can switch it on before the first check.
[[maybe_unused]] const TraceScope& registeredCheckScope = RangeElem::checkScope();
}  // namespace

RangeElem::RangeElem(int32_t precision)
    : precision(precision != -1 && (precision < 0 || precision > MAX_PRECISION) ? MAX_PRECISION : precision)
{
}

void RangeElem::setLower(FixedPoint value)
{
    bounds |= BOUND_LOWER;
    if (precision != -1)
        precision = std::max(precision, value.getDecimals());
    applyDecimals(value, precision);
    mLower = value;
    updateSpan();
}

void RangeElem::setUpper(FixedPoint value)
{
    bounds |= BOUND_UPPER;
    if (precision != -1)
        precision = std::max(precision, value.getDecimals());
    applyDecimals(value, precision);
    mUpper = value;
    updateSpan();
}

void RangeElem::setStep(FixedPoint value)
{
    precision = std::max({precision, value.getDecimals(), mUpper.getDecimals(), mLower.getDecimals()});
    applyDecimals(value, precision);
    mStep = value;
    updateSpan();
}

void RangeElem::updateSpan()
{
    const int32_t decimals = unitDecimals();
    span = mUpper.getRaw64At(decimals) - mLower.getRaw64At(decimals);
}

bool RangeElem::check(const FixedPoint& value) const
{
    const int64_t number = exact(value);
    switch (bounds)
    {
    case BOUND_NONE:
        break;
    case BOUND_LOWER:
        if (number < exact(mLower))
            return false;
        break;
    case BOUND_UPPER:
        if (number > exact(mUpper))
            return false;
        break;
    case BOUND_BOTH:
        if (number < exact(mLower) || number > exact(mUpper))
            return false;
        break;
    default:
        return false;
    }
    if (precision == -1 || exact(mStep) == 0)
        return true;
    const int32_t decimals = std::min(std::max(precision, value.getDecimals()), MAX_PRECISION);
    const int64_t scaledValue = value.getRaw64At(decimals);
    const int64_t scaledLower = mLower.getRaw64At(decimals);
    const int64_t scaledStep = mStep.getRaw64At(decimals);
    const int64_t difference = scaledValue - scaledLower;
    const int64_t remainder = scaledStep != 0 ? difference % scaledStep : difference;
    TRACE_PRINTF(checkScope(), 3,
                 "RangeCheckF val=%-9lld, mLower=%-9lld, whole(val-mLower)=%-9lld - mStep=%-9lld - fmodf()=%lld",
                 static_cast<long long>(scaledValue), static_cast<long long>(scaledLower),
                 static_cast<long long>(difference), static_cast<long long>(scaledStep),
                 static_cast<long long>(remainder));
    return remainder == 0;
}

bool RangeElem::checkInt(int32_t value) const
{
    return check(FixedPoint(value));
}

bool RangeElem::checkStr(const std::string& text) const
{
    return check(FixedPoint(static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX))));
}

int64_t RangeElem::indexOf(const FixedPoint& value) const
{
    const int64_t number = exact(value);
    if (number < exact(mLower) || number > exact(mUpper))
        return -1;
    return value.getRaw64At(unitDecimals()) - mLower.getRaw64At(unitDecimals());
}

FixedPoint RangeElem::valueAt(int64_t ordinal) const
{
    if (ordinal < 0 || ordinal > span)
        return FixedPoint(-1);
    return FixedPoint::fromRaw64(mLower.getRaw64At(unitDecimals()) + ordinal, unitDecimals());
}

std::string RangeElem::text() const
{
    // The bound texts share one buffer per number, so each is copied before the next is made.
    const std::string lower = mLower.toString();
    const std::string upper = mUpper.toString();
    const std::string step = mStep.toString();
    return TraceFormat("    lo:%-9s hi:%-9s step:%-9s prec:%d", lower.c_str(), upper.c_str(), step.c_str(),
                       precision);
}
