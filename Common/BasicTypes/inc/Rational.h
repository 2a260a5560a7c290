#pragma once
// An exact fraction of two 32-bit integers, always kept in lowest terms with the sign in the numerator
// and 0 stored as 0/1. Hardware constants (gear and step ratios, time bases, raw-data intervals) are
// written as rationals; the constructors are constexpr, so such constants are initialised before any
// code runs, whatever the order of static initialisation.
//
// Arithmetic is done on 64-bit intermediates and reduced before it is narrowed to 32 bits, so a result
// that is representable always comes out exact. A result that is not (a quotient by zero, a fraction
// that does not fit 32 bits even in lowest terms) is reported through the assertion path and replaced by
// a value close to it that fits: the fraction with numerator and denominator halved until they fit, or
// the largest magnitude of its sign when the denominator would drop to 0. A value: each object is used
// by one thread at a time. A value: each object is used by one thread at a time.

#include <cstdint>
#include <iosfwd>

class Rational
{
public:
    constexpr Rational() : numerator(0), denominator(1) {}

    constexpr Rational(int32_t n) : numerator(n), denominator(1) {}

    constexpr Rational(int32_t n, uint32_t d) : numerator(n), denominator(d)
    {
        if (d == 0)
        {
            ReportZeroDenominator();
            *this = Saturated(n);
            return;
        }
        Reduce();
    }

    constexpr Rational(const Rational&) = default;
    constexpr Rational& operator=(const Rational&) = default;
    constexpr virtual ~Rational() {}

    constexpr int32_t Numerator() const { return numerator; }
    constexpr uint32_t Denominator() const { return denominator; }

    double ToDouble() const;

    Rational operator*(int32_t k) const;
    Rational operator*(const Rational& r) const;
    Rational operator/(const Rational& r) const;
    Rational operator/(int32_t k) const;
    Rational operator+(int32_t k) const;
    Rational operator+(const Rational& r) const;
    double operator+(double x) const;

    Rational Reciprocal() const;

    int32_t Floor() const;
    int32_t Ceil() const;
    int32_t Round() const;

    // The serialised form: numerator, then denominator, 4 bytes big endian each. A fraction read from a
    // stream is brought back to lowest terms (a zero denominator is reported as by the constructor).
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining);

    // Writes numerator, "/", denominator.
    std::ostream& Print(std::ostream& out) const;

    bool operator==(int32_t k) const;
    bool operator!=(int32_t k) const;
    bool operator==(uint32_t k) const;
    bool operator!=(uint32_t k) const;

    // Exact comparisons: two fractions in lowest terms are equal when their fields are, and the order
    // is that of the cross products, which 64 bits hold exactly.
    bool operator==(const Rational& r) const;
    bool operator!=(const Rational& r) const;
    bool operator<(const Rational& r) const;
    bool operator>(const Rational& r) const;

private:
    static constexpr uint64_t Gcd(uint64_t a, uint64_t b)
    {
        while (b != 0)
        {
            const uint64_t rest = a % b;
            a = b;
            b = rest;
        }
        return a;
    }

    static constexpr uint64_t Magnitude(int64_t n) { return n < 0 ? 0 - static_cast<uint64_t>(n) : n; }

    // The largest magnitude of the sign of n (0/1 for 0), the stand-in for a quotient by zero.
    static constexpr Rational Saturated(int64_t n)
    {
        return n > 0 ? Rational(INT32_MAX) : n < 0 ? Rational(INT32_MIN) : Rational();
    }

    // Divides both fields by their greatest common divisor; 0/d becomes 0/1.
    constexpr void Reduce()
    {
        const uint64_t g = Gcd(Magnitude(numerator), denominator);
        numerator = static_cast<int32_t>(numerator / static_cast<int64_t>(g));
        denominator = static_cast<uint32_t>(denominator / g);
    }

    // n/d in lowest terms, narrowed to 32 bits (see the class comment for a result that does not fit).
    static Rational FromWide(int64_t n, uint64_t d);
    // n/d (d above 0) with both halved until they fit 32 bits, for a result too large to be exact.
    static Rational Approximation(int64_t n, uint64_t d);

    static void ReportZeroDenominator();
    static void ReportOverflow();

    int32_t numerator;
    uint32_t denominator;
};
