#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The text forms of attribute values in data files: the escapes and the numbers. Numbers are written
// and read byte by byte in the classic form ("." as decimal point), whatever the process locale.
class DataFileText
{
public:
    // &amp; first, then &quot;, &lt; and &gt;.
    static std::string Escape(const std::string& text);
    // &quot;, &lt; and &gt; first, &amp; last, so that a decoded ampersand never starts another entity.
    static std::string Unescape(const std::string& text);

    // Six significant digits, an exponent when needed (the text stream's default form).
    static std::string SixDigits(double value);
    // The six-digit form when it reads back as the same value, else the same form with the fewest more
    // significant digits that does (at most 17), so that no stored value is rounded.
    static std::string ExactDigits(double value);

    // The leading decimal number after blanks, as the C library's atoi (0 when there is none); a number
    // beyond the 32-bit range gives the nearest end of the range.
    static int32_t LeadingInt(std::string_view text);
    // The same for unsigned values: the number modulo 2^32 for a leading minus, as the C library's
    // strtoul; beyond the range UINT32_MAX.
    static uint32_t LeadingUInt(std::string_view text);
    // The leading floating-point number after blanks, as the C library's atof (0 when there is none;
    // "inf" and "nan" as the writer gives them for values that are not finite).
    static double LeadingDouble(std::string_view text);

    // Scans a decimal floating-point number at text[position] (optional sign, digits with an optional
    // fraction, optional exponent) and advances position past it; false when there is none or when the
    // value is out of range. An "e" without exponent digits fails the scan when strictExponent is set
    // (as a text stream reads), else the number ends before it (as the C library reads).
    static bool ScanDouble(std::string_view text, size_t& position, double& value, bool strictExponent);
    // Scans an optional sign and decimal digits and advances position past them; magnitude is the value
    // without the sign, held at MAGNITUDE_LIMIT when larger. False (position kept) without digits.
    static bool ScanInteger(std::string_view text, size_t& position, bool& negative, uint64_t& magnitude);
    static constexpr uint64_t MAGNITUDE_LIMIT = uint64_t(1) << 40;
    // The position of the first character at or after position that is not white space.
    static size_t SkipBlanks(std::string_view text, size_t position);
};
