#pragma once

#include <cstdint>
#include <string>

#include "SerializeBase.h"

// The decimal number of the command language: an integer part and a decimal fraction with a known
// number of decimals, so that 1.50 keeps its two decimals and scales to an exact integer. It compares
// exactly, prints itself and travels in signals in its serialised form (decimals, integer part,
// fraction, value: 20 bytes big endian).
//
// The fraction carries the number's sign (also when the integer part is 0); with defined decimals its
// magnitude is below 10 to the power decimals. The value field is the number only in calculation
// style 0; style 1 and 2 compute the number from integer part and fraction. A value: each object is used
// by one thread at a time.
class FixedPoint : public SerializeBase {
public:
    // Trace scope of the 32-bit overflow warning of scalePow10.
    static constexpr const char* WARNING_SCOPE = "FixedPointWarning";

    FixedPoint();  // zero with undefined decimals
    FixedPoint(int32_t integer);
    FixedPoint(int32_t integer, int32_t fraction, int32_t decimals);
    FixedPoint(int32_t integer, int32_t fraction, int32_t decimals, double value);
    FixedPoint(double value);
    FixedPoint(double value, int32_t decimals);
    // A text that does not parse gives zero with undefined decimals.
    explicit FixedPoint(const std::string& text);
    FixedPoint(const FixedPoint& other);
    FixedPoint& operator=(const FixedPoint& other);

    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    ~FixedPoint() override;

    // Decimals outside -1 to 9 become undefined (-1) and fraction digits that do not fit the decimals
    // are dropped; either answers false, the number is set in both cases. Style 1.
    bool set(int32_t integer, int32_t fraction, int32_t decimals);
    // set, then the value field is the double and the style 0.
    bool setAll(int32_t integer, int32_t fraction, int32_t decimals, double value);
    // The double with its significant decimals (at most 9, rounded half away from zero); style 0.
    bool fromDouble(double value);
    // Answers whether the text was accepted; the number is unchanged when not.
    bool fromString(const std::string& text);
    // Value field = the double, style 0; the other fields stay.
    void setDouble(double value);
    // More decimals append zeros, fewer cut digits off; a negative count makes the decimals undefined
    // and a count above 9 counts as 9.
    void setDecimals(int32_t decimals);

    int32_t getDecimals() const;
    // The decimals when defined, else the count of decimal digits of the fraction (1 to 9).
    int32_t digits() const;
    // The fraction scaled to n decimals (digits below cut off); 0 for n of 0 or less.
    int32_t getFractionAt(int32_t n) const;
    int32_t getFraction() const;
    // The fraction in units of the last decimal (0.25 with 3 decimals gives 250), so that
    // getRawAt(0) * 10^decimals + getScaled() is the number in those units; 0 without decimals.
    int32_t getScaled() const;
    // The number scaled by 10^n with the digits below the n-th decimal cut off (toward zero). A result
    // outside the 32-bit range answers the nearest 32-bit limit and sets *overflow to true.
    int32_t getRawAt(int32_t n, bool* overflow = nullptr) const;
    // getRawAt in 64 bits: every number scales to n decimals (n of 0 to 9) without overflow, so range
    // arithmetic over the whole 32-bit integer part with nine decimals stays exact.
    int64_t getRaw64At(int32_t n) const;
    // The number raw * 10^-decimals with those decimals (0 to 9); an integer part beyond 32 bits
    // becomes the nearest 32-bit limit.
    static FixedPoint fromRaw64(int64_t raw, int32_t decimals);
    double toDouble() const;

    // The number as text ("1.05", "-0.5", "3.0"), in the number's own buffer, which the next call
    // overwrites.
    const char* toString() const;
    // toString with trailing zeros cut back to one digit after the point.
    const char* toShortString() const;

    // Multiplies by 10^n (n above 9 counts as 9) and keeps the decimals; digits that fall below the
    // last decimal are cut off. Nothing happens with undefined decimals or n of 0.
    void shift(int32_t n);

    bool operator==(const FixedPoint& other) const;
    bool operator!=(const FixedPoint& other) const;
    bool operator<(const FixedPoint& other) const;
    bool operator<=(const FixedPoint& other) const;
    bool operator>(const FixedPoint& other) const;
    bool operator>=(const FixedPoint& other) const;

    // value * 10^exponent (an exponent above 9 counts as 9; a negative one divides toward zero). A
    // product outside the 32-bit range is traced on WARNING_SCOPE, answers the nearest 32-bit limit
    // and sets *overflow to true, so that range checks of the caller refuse it.
    static int32_t scalePow10(int32_t value, int32_t exponent, bool* overflow = nullptr);

    // Where the overflow warnings of scalePow10 go: the trace installs its WARNING_SCOPE before main.
    // Without a sink they are dropped.
    using WarningSink = void (*)(const std::string& line);
    static void SetWarningSink(WarningSink sink);

private:
    // The longest text: a minus sign, ten digits, the point and nine decimals.
    static constexpr int TEXT_SIZE = 22;

    // The fraction scaled to n decimals; *overflow as in scalePow10.
    int32_t fractionAt(int32_t n, bool* overflow) const;

    int32_t mDecimals = -1;
    int32_t mInteger = 0;
    int32_t mFraction = 0;
    double mValue = 0.0;
    uint8_t mStyle = 1;
    mutable char mText[TEXT_SIZE] = {};
};

// Parses a decimal text ("-1.25", "3", ".5", "0x10") into integer part, fraction (with the number's
// sign) and decimals; false for an empty text, more than one point, more than nine decimals or parts
// that do not read as numbers.
bool parseFixedPoint(const std::string& text, int32_t& integer, int32_t& fraction, int32_t& decimals);
// fromString for the given number.
bool assignFixedPoint(const std::string& text, FixedPoint& number);
