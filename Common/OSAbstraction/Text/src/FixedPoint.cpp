#include "FixedPoint.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Assertion.h"
#include "StringTokenizer.h"

namespace
{
const int32_t POWERS_OF_TEN[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

const char* const FORMATS[10] = {"%s%d.0",    "%s%d.%01d", "%s%d.%02d", "%s%d.%03d", "%s%d.%04d",
                                 "%s%d.%05d", "%s%d.%06d", "%s%d.%07d", "%s%d.%08d", "%s%d.%09d"};

const int MAX_DECIMALS = 9;

// Constant-initialised, so that the trace's registrar may install the sink from any file.
constinit std::atomic<FixedPoint::WarningSink> warningSink{nullptr};

// The overflow warning of scalePow10. The numbers are formatted here, in no locale.
void traceOverflowWarning(int32_t value, int32_t exponent)
{
    if (FixedPoint::WarningSink sink = warningSink.load())
        sink("FixedPoint: overflow! result exceeds INT range. value=" + std::to_string(value) +
             " exp=" + std::to_string(exponent) + " - result maybe incorrect");
}

// The nearest 32-bit value; sets *overflow to true when that is not the value itself.
int32_t clampToInt32(int64_t value, bool* overflow)
{
    if (value >= INT32_MIN && value <= INT32_MAX)
        return static_cast<int32_t>(value);
    if (overflow != nullptr)
        *overflow = true;
    return value < 0 ? INT32_MIN : INT32_MAX;
}

int64_t magnitude(int32_t value)
{
    return std::llabs(static_cast<int64_t>(value));
}
} // namespace

FixedPoint::FixedPoint()
{
    set(0, 0, -1);
}

FixedPoint::FixedPoint(int32_t integer)
{
    set(integer, 0, 0);
}

FixedPoint::FixedPoint(int32_t integer, int32_t fraction, int32_t decimals)
{
    set(integer, fraction, decimals);
}

FixedPoint::FixedPoint(int32_t integer, int32_t fraction, int32_t decimals, double value)
{
    setAll(integer, fraction, decimals, value);
}

FixedPoint::FixedPoint(double value)
{
    fromDouble(value);
}

FixedPoint::FixedPoint(double value, int32_t decimals)
{
    fromDouble(value);
    setDecimals(decimals);
}

FixedPoint::FixedPoint(const std::string& text)
{
    set(0, 0, -1);
    fromString(text);
}

FixedPoint::FixedPoint(const FixedPoint& other) = default;

FixedPoint& FixedPoint::operator=(const FixedPoint& other) = default;

FixedPoint::~FixedPoint() = default;

void FixedPoint::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    serializeI32(mDecimals, mode, cursor, remaining);
    serializeI32(mInteger, mode, cursor, remaining);
    serializeI32(mFraction, mode, cursor, remaining);
    uint64_t valueBits = std::bit_cast<uint64_t>(mValue);
    serializeU64(valueBits, mode, cursor, remaining);
    if (mode == MODE_READ)
    {
        mValue = std::bit_cast<double>(valueBits);
        // Decimals from outside that no number can have are undefined, as set makes them.
        if (mDecimals < -1 || mDecimals > MAX_DECIMALS)
            mDecimals = -1;
    }
}

bool FixedPoint::set(int32_t integer, int32_t fraction, int32_t decimals)
{
    bool fits = true;
    if (decimals < -1 || decimals > MAX_DECIMALS)
    {
        decimals = -1;
        fits = false;
    }
    int64_t fractionMagnitude = magnitude(fraction);
    if (decimals >= 0)
    {
        while (fractionMagnitude >= POWERS_OF_TEN[decimals])
        {
            fractionMagnitude /= 10;
            fits = false;
        }
    }
    bool negative = integer < 0 || (integer == 0 && fraction < 0);
    mDecimals = decimals;
    mInteger = integer;
    mFraction = clampToInt32(negative ? -fractionMagnitude : fractionMagnitude, nullptr);
    mValue = 0.0;
    mStyle = 1;
    return fits;
}

bool FixedPoint::setAll(int32_t integer, int32_t fraction, int32_t decimals, double value)
{
    set(integer, fraction, decimals);
    mValue = value;
    mStyle = 0;
    return true;
}

bool FixedPoint::fromDouble(double value)
{
    mValue = value;
    mStyle = 0;
    // Numbers whose integer part does not fit 32 bits keep the nearest 32-bit integer part.
    if (!(value > -2147483649.0 && value < 2147483648.0))
    {
        mInteger = std::isnan(value) ? 0 : (value < 0 ? INT32_MIN : INT32_MAX);
        mFraction = 0;
        mDecimals = 0;
        return true;
    }
    mInteger = static_cast<int32_t>(value);
    double scaled = (value - mInteger) * POWERS_OF_TEN[MAX_DECIMALS];
    int64_t fraction = static_cast<int64_t>(value >= 0 ? scaled + 0.5 : scaled - 0.5);
    // A fraction that rounds up to a whole one carries into the integer part.
    if (std::llabs(fraction) >= POWERS_OF_TEN[MAX_DECIMALS])
    {
        mInteger = clampToInt32(static_cast<int64_t>(mInteger) + (fraction > 0 ? 1 : -1), nullptr);
        fraction = 0;
    }
    mDecimals = MAX_DECIMALS;
    if (fraction == 0)
        mDecimals = 0;
    while (fraction != 0 && fraction % 10 == 0)
    {
        fraction /= 10;
        --mDecimals;
    }
    mFraction = static_cast<int32_t>(fraction);
    return true;
}

bool FixedPoint::fromString(const std::string& text)
{
    return assignFixedPoint(text, *this);
}

void FixedPoint::setDouble(double value)
{
    mValue = value;
    mStyle = 0;
}

void FixedPoint::setDecimals(int32_t decimals)
{
    if (decimals > MAX_DECIMALS)
        decimals = MAX_DECIMALS;
    if (decimals == mDecimals)
        return;
    if (decimals < 0)
    {
        mDecimals = -1;
        return;
    }
    mFraction = scalePow10(mFraction, decimals - digits());
    mStyle = 2;
    mDecimals = decimals;
}

int32_t FixedPoint::getDecimals() const
{
    return mDecimals;
}

int32_t FixedPoint::digits() const
{
    if (mDecimals >= 0)
        return mDecimals;
    int64_t fractionMagnitude = magnitude(mFraction);
    int32_t count = 1;
    while (count < MAX_DECIMALS && fractionMagnitude >= POWERS_OF_TEN[count])
        ++count;
    return count;
}

int32_t FixedPoint::fractionAt(int32_t n, bool* overflow) const
{
    if (n <= 0)
        return 0;
    return scalePow10(mFraction, n - digits(), overflow);
}

int32_t FixedPoint::getFractionAt(int32_t n) const
{
    return fractionAt(n, nullptr);
}

int32_t FixedPoint::getFraction() const
{
    return getFractionAt(digits());
}

int32_t FixedPoint::getScaled() const
{
    return getFractionAt(mDecimals);
}

int32_t FixedPoint::getRawAt(int32_t n, bool* overflow) const
{
    int64_t integer = scalePow10(mInteger, n, overflow);
    int64_t fraction = fractionAt(n, overflow);
    return clampToInt32(integer + fraction, overflow);
}

int64_t FixedPoint::getRaw64At(int32_t n) const
{
    n = std::clamp(n, 0, MAX_DECIMALS);
    // The fraction at n decimals is below 10^n in size, so only the integer part needs 64 bits.
    return static_cast<int64_t>(mInteger) * POWERS_OF_TEN[n] + getFractionAt(n);
}

FixedPoint FixedPoint::fromRaw64(int64_t raw, int32_t decimals)
{
    decimals = std::clamp(decimals, 0, MAX_DECIMALS);
    const int64_t power = POWERS_OF_TEN[decimals];
    const int32_t integer = clampToInt32(raw / power, nullptr);
    return FixedPoint(integer, static_cast<int32_t>(raw % power), decimals);
}

double FixedPoint::toDouble() const
{
    switch (mStyle)
    {
    case 0:
        return mValue;
    case 1:
    case 2:
        return mInteger + static_cast<double>(mFraction) / POWERS_OF_TEN[digits()];
    default:
        PANIC("FixedPoint: mRaw calculation style undefinded");
        return 0.0;
    }
}

const char* FixedPoint::toString() const
{
    int32_t count = digits();
    const char* sign = mInteger == 0 && mFraction < 0 ? "-" : "";
    if (count == 0)
        std::snprintf(mText, TEXT_SIZE, FORMATS[0], sign, mInteger);
    else
        std::snprintf(mText, TEXT_SIZE, FORMATS[count], sign, mInteger,
                      static_cast<int32_t>(magnitude(mFraction % POWERS_OF_TEN[count])));
    return mText;
}

const char* FixedPoint::toShortString() const
{
    toString();
    const char* point = std::strchr(mText, '.');
    if (point != nullptr)
    {
        size_t keep = static_cast<size_t>(point - mText) + 2;
        size_t length = std::strlen(mText);
        while (length > keep && mText[length - 1] == '0')
            mText[--length] = '\0';
    }
    return mText;
}

void FixedPoint::shift(int32_t n)
{
    if (mDecimals < 0 || n == 0)
        return;
    if (n > MAX_DECIMALS)
        n = MAX_DECIMALS;
    // The parts are recomputed, so the number is no longer the value field: set makes it style 1.
    if (n > 0)
    {
        int32_t integer = getRawAt(n);
        int32_t fraction = n < mDecimals ? POWERS_OF_TEN[n] * (mFraction % POWERS_OF_TEN[mDecimals - n]) : 0;
        set(integer, fraction, mDecimals);
        return;
    }
    int32_t integer = getRawAt(n);
    int64_t rest = mInteger - (integer == 0 ? 0 : static_cast<int64_t>(integer) * POWERS_OF_TEN[-n]);
    FixedPoint restNumber(static_cast<int32_t>(rest), mFraction, mDecimals);
    set(integer, restNumber.getRawAt(n + mDecimals), mDecimals);
}

bool FixedPoint::operator==(const FixedPoint& other) const
{
    int32_t count = std::max(digits(), other.digits());
    return getRawAt(0) == other.getRawAt(0) && getFractionAt(count) == other.getFractionAt(count);
}

bool FixedPoint::operator!=(const FixedPoint& other) const
{
    return !(*this == other);
}

bool FixedPoint::operator<(const FixedPoint& other) const
{
    int32_t count = std::max(digits(), other.digits());
    return mInteger < other.mInteger ||
           (mInteger == other.mInteger && getFractionAt(count) < other.getFractionAt(count));
}

bool FixedPoint::operator<=(const FixedPoint& other) const
{
    return !(*this > other);
}

bool FixedPoint::operator>(const FixedPoint& other) const
{
    return other < *this;
}

bool FixedPoint::operator>=(const FixedPoint& other) const
{
    return !(*this < other);
}

int32_t FixedPoint::scalePow10(int32_t value, int32_t exponent, bool* overflow)
{
    if (exponent > MAX_DECIMALS)
        exponent = MAX_DECIMALS;
    if (exponent < 0)
        return exponent < -MAX_DECIMALS ? 0 : value / POWERS_OF_TEN[-exponent];
    int32_t power = POWERS_OF_TEN[exponent];
    if (value > INT32_MAX / power || value < INT32_MIN / power)
    {
        traceOverflowWarning(value, exponent);
        return clampToInt32(static_cast<int64_t>(value) * power, overflow);
    }
    return value * power;
}

bool parseFixedPoint(const std::string& text, int32_t& integer, int32_t& fraction, int32_t& decimals)
{
    if (text.empty() || text.find('.') != text.rfind('.'))
        return false;
    // The integer reading skips leading white space, so the sign is the first character after it.
    size_t first = text.find_first_not_of(" \t\n\v\f\r");
    int32_t sign = first != std::string::npos && text[first] == '-' ? -1 : 1;
    StringTokenizer parts(text, ".");
    int32_t integerPart = 0;
    int32_t fractionPart = 0;
    std::string fractionText;
    if (parts.Count() == 1 && text[0] == '.')
    {
        if (!parts.GetIntDec(0, fractionPart))
            return false;
        parts.GetString(0, fractionText);
    }
    else if (parts.Count() == 2)
    {
        unsigned fractionDigits = 0;
        if (!parts.GetIntDec(0, integerPart) || !parts.GetUnsignedDec(1, fractionDigits))
            return false;
        parts.GetString(1, fractionText);
        fractionPart = static_cast<int32_t>(fractionDigits);
    }
    else if (parts.Count() == 1)
    {
        if (!parts.GetInt(0, integerPart))
            return false;
    }
    else
    {
        return false;
    }
    // More decimals than a number can hold would make it another number; so would a sign, a blank or
    // any other character among the decimals, which the integer reading lets pass but which would be
    // counted as decimals ("1.+5" is no 1.05).
    if (fractionText.size() > static_cast<size_t>(MAX_DECIMALS) ||
        fractionText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    integer = integerPart;
    fraction = fractionPart * sign;
    decimals = static_cast<int32_t>(fractionText.size());
    return true;
}

bool assignFixedPoint(const std::string& text, FixedPoint& number)
{
    int32_t integer = 0;
    int32_t fraction = 0;
    int32_t decimals = 0;
    if (!parseFixedPoint(text, integer, fraction, decimals))
        return false;
    number.set(integer, fraction, decimals);
    return true;
}

// The fixed-point field of SerializeBase, defined beside the type it serialises.
void SerializeBase::serializeFixedPoint(FixedPoint& value, int32_t mode, uint8_t*& cursor,
                                       uint32_t& remaining)
{
    value.setDouble(value.toDouble());
    value.SerializeData(mode, cursor, remaining);
}

void FixedPoint::SetWarningSink(WarningSink sink)
{
    warningSink.store(sink);
}
