/*
 * Writes a double with at most six significant digits: 1234567 gives 1.23457e+06.
 */
#include "DefaultFloatText.h"

#include <charconv>

std::string DefaultFloatText(double value)
{
    char digits[32];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    return std::string(digits, written.ptr);
}
