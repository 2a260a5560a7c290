#include "DataFileText.h"

#include "CAVariant.h"

#include <charconv>
#include <iterator>
#include <cmath>
#include <limits>

namespace
{
// The characters that a quoted attribute value cannot hold as they are, and their entities. "&" comes
// first: escaping replaces it before the others bring in new ones, unescaping (in reverse order) last.
const struct
{
    const char* character;
    const char* entity;
} kEntities[] = {{"&", "&amp;"}, {"\"", "&quot;"}, {"<", "&lt;"}, {">", "&gt;"}};
}  // namespace

std::string DataFileText::Escape(const std::string& text)
{
    std::string result = text;
    for (const auto& each : kEntities)
        ReplaceAll(each.character, each.entity, result);
    return result;
}

std::string DataFileText::Unescape(const std::string& text)
{
    std::string result = text;
    for (auto each = std::rbegin(kEntities); each != std::rend(kEntities); ++each)
        ReplaceAll(each->entity, each->character, result);
    return result;
}

namespace
{
// The printf "%.<precision>g" form, in the classic form whatever the locale.
std::string GeneralDigits(double value, int precision)
{
    char buffer[64];
    std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    return std::string(buffer, written.ptr);
}

bool ReadsBackAs(const std::string& text, double value)
{
    double readBack = 0.0;
    std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), readBack);
    return read.ec == std::errc() && read.ptr == text.data() + text.size() && readBack == value;
}
}  // namespace

std::string DataFileText::SixDigits(double value)
{
    return GeneralDigits(value, 6);
}

std::string DataFileText::ExactDigits(double value)
{
    // 17 significant digits give every double back.
    std::string text = SixDigits(value);
    for (int precision = 7; precision <= 17 && std::isfinite(value) && !ReadsBackAs(text, value); ++precision)
        text = GeneralDigits(value, precision);
    return text;
}

size_t DataFileText::SkipBlanks(std::string_view text, size_t position)
{
    while (position < text.size() &&
           (text[position] == ' ' || (text[position] >= '\t' && text[position] <= '\r')))
        ++position;
    return position;
}

bool DataFileText::ScanInteger(std::string_view text, size_t& position, bool& negative, uint64_t& magnitude)
{
    size_t at = position;
    bool minus = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        minus = text[at++] == '-';
    const size_t digitsStart = at;
    uint64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
    {
        value = value * 10 + static_cast<uint64_t>(text[at] - '0');
        if (value > MAGNITUDE_LIMIT)
            value = MAGNITUDE_LIMIT;
        ++at;
    }
    if (at == digitsStart)
        return false;
    position = at;
    negative = minus;
    magnitude = value;
    return true;
}

bool DataFileText::ScanDouble(std::string_view text, size_t& position, double& value, bool strictExponent)
{
    size_t at = position;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at, ++digits;
    if (at < text.size() && text[at] == '.')
    {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at, ++digits;
    }
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        const size_t exponentDigits = exponent;
        while (exponent < text.size() && text[exponent] >= '0' && text[exponent] <= '9')
            ++exponent;
        if (exponent != exponentDigits)
            at = exponent;
        else if (strictExponent)
            return false;
    }
    // from_chars takes no plus sign.
    const size_t start = text[position] == '+' ? position + 1 : position;
    double result = 0.0;
    std::from_chars_result read = std::from_chars(text.data() + start, text.data() + at, result);
    if (read.ec != std::errc() || read.ptr != text.data() + at)
        return false;
    value = result;
    position = at;
    return true;
}

int32_t DataFileText::LeadingInt(std::string_view text)
{
    size_t position = SkipBlanks(text, 0);
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ScanInteger(text, position, negative, magnitude))
        return 0;
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

uint32_t DataFileText::LeadingUInt(std::string_view text)
{
    size_t position = SkipBlanks(text, 0);
    bool negative = false;
    uint64_t magnitude = 0;
    if (!ScanInteger(text, position, negative, magnitude))
        return 0;
    if (magnitude > std::numeric_limits<uint32_t>::max())
        return std::numeric_limits<uint32_t>::max();
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

double DataFileText::LeadingDouble(std::string_view text)
{
    size_t position = SkipBlanks(text, 0);
    double value = 0.0;
    if (ScanDouble(text, position, value, false))
        return value;
    // from_chars reads the words for infinity and not-a-number, but takes no plus sign.
    if (position < text.size() && text[position] == '+')
        ++position;
    std::from_chars_result read = std::from_chars(text.data() + position, text.data() + text.size(), value);
    return read.ec == std::errc() && !std::isfinite(value) ? value : 0.0;
}
