#include "Rational.h"

#include "Assertion.h"
#include "SerializeBase.h"

#include <ostream>

namespace
{
bool FitsNumerator(int64_t n) { return n >= INT32_MIN && n <= INT32_MAX; }
bool FitsDenominator(uint64_t d) { return d <= UINT32_MAX; }
} // namespace

Rational Rational::FromWide(int64_t n, uint64_t d)
{
    if (d == 0)
    {
        ReportZeroDenominator();
        return Saturated(n);
    }
    const uint64_t g = Gcd(Magnitude(n), d);
    n /= static_cast<int64_t>(g);
    d /= g;
    if (FitsNumerator(n) && FitsDenominator(d))
    {
        return Rational(static_cast<int32_t>(n), static_cast<uint32_t>(d));
    }
    ReportOverflow();
    return Approximation(n, d);
}

Rational Rational::Approximation(int64_t n, uint64_t d)
{
    const int64_t sign = n;
    while (!FitsNumerator(n) || !FitsDenominator(d))
    {
        n /= 2;
        d /= 2;
        if (d == 0)
        {
            return Saturated(sign);
        }
    }
    return Rational(static_cast<int32_t>(n), static_cast<uint32_t>(d));
}

double Rational::ToDouble() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }

Rational Rational::operator*(int32_t k) const { return FromWide(int64_t{numerator} * k, denominator); }

Rational Rational::operator*(const Rational& r) const
{
    return FromWide(int64_t{numerator} * r.numerator, uint64_t{denominator} * r.denominator);
}

Rational Rational::operator/(const Rational& r) const
{
    const int64_t n = int64_t{numerator} * r.denominator;
    return FromWide(r.numerator < 0 ? -n : n, denominator * Magnitude(r.numerator));
}

Rational Rational::operator/(int32_t k) const
{
    return FromWide(k < 0 ? -int64_t{numerator} : numerator, denominator * Magnitude(k));
}

Rational Rational::operator+(int32_t k) const { return *this + Rational(k); }

Rational Rational::operator+(const Rational& r) const
{
    // Over the least common multiple of the denominators, so that the sum needs as few bits as it can.
    const uint64_t g = Gcd(denominator, r.denominator);
    const int64_t left = int64_t{numerator} * static_cast<int64_t>(r.denominator / g);
    const int64_t right = int64_t{r.numerator} * static_cast<int64_t>(denominator / g);
    const uint64_t d = (denominator / g) * uint64_t{r.denominator};
    int64_t n = 0;
    if (__builtin_add_overflow(left, right, &n))
    {
        // A numerator of 64 bits over the least common multiple leaves more than 32 bits in lowest
        // terms, so the sum cannot fit; halving all three terms keeps its value for the approximation.
        ReportOverflow();
        return Approximation(left / 2 + right / 2, d / 2);
    }
    return FromWide(n, d);
}

double Rational::operator+(double x) const { return ToDouble() + x; }

Rational Rational::Reciprocal() const
{
    const int64_t n = numerator < 0 ? -int64_t{denominator} : int64_t{denominator};
    return FromWide(n, Magnitude(numerator));
}

// The rounding is done in signed 64-bit arithmetic: the denominator is unsigned, and mixing it with a
// negative numerator in 32 bits would divide the numerator's unsigned image.
int32_t Rational::Floor() const
{
    const int64_t n = numerator;
    const int64_t d = denominator;
    return static_cast<int32_t>(n > 0 ? n / d : (n - d + 1) / d);
}

int32_t Rational::Ceil() const
{
    const int64_t n = numerator;
    const int64_t d = denominator;
    return static_cast<int32_t>(n > 0 ? (n + d - 1) / d : n / d);
}

int32_t Rational::Round() const
{
    const int64_t n = numerator;
    const int64_t d = denominator;
    return static_cast<int32_t>(n > 0 ? (n + d / 2) / d : (n - d / 2) / d);
}

std::ostream& Rational::Print(std::ostream& out) const { return out << numerator << "/" << denominator; }

bool Rational::operator==(int32_t k) const { return denominator == 1 && numerator == k; }
bool Rational::operator!=(int32_t k) const { return !(*this == k); }
bool Rational::operator==(uint32_t k) const { return k <= INT32_MAX && *this == static_cast<int32_t>(k); }
bool Rational::operator!=(uint32_t k) const { return !(*this == k); }

bool Rational::operator==(const Rational& r) const
{
    return numerator == r.numerator && denominator == r.denominator;
}
bool Rational::operator!=(const Rational& r) const { return !(*this == r); }

bool Rational::operator<(const Rational& r) const
{
    return int64_t{numerator} * r.denominator < int64_t{r.numerator} * denominator;
}
bool Rational::operator>(const Rational& r) const { return r < *this; }

void Rational::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    const Rational before = *this;
    SerializeBase::serializePair32(numerator, denominator, mode, cursor, remaining);
    if (mode != SerializeBase::MODE_READ || SerializeBase::failed(cursor))
        return;
    // What is read comes from another module or a file: a zero denominator there is bad input that fails
    // the read, not a fault of this program's arithmetic.
    if (denominator == 0)
    {
        *this = before;
        SerializeBase::failPass("Rational with denominator 0", cursor, remaining);
        return;
    }
    *this = Rational(numerator, denominator);
}

void Rational::ReportZeroDenominator() { assertFailed(__FILE__, __LINE__); }
void Rational::ReportOverflow() { assertFailed(__FILE__, __LINE__); }
