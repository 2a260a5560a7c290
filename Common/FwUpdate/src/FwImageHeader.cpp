#include "FwImageHeader.h"

#include "VersionInfo.h"

#include <cctype>
#include <charconv>

namespace
{
struct Parsed
{
    uint32_t number = 0;
    // The value is a number beyond the unsigned 32 bits: negative, or too large.
    bool outOfRange = false;
};

// The number that begins the value; 0 when none does.
Parsed parseNumber(const std::string& value, int base)
{
    const char* begin = value.data();
    const char* end = begin + value.size();
    if (base == 16 && value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
        begin += 2;
    Parsed parsed;
    if (value.size() >= 2 && value[0] == '-' && std::isdigit(static_cast<unsigned char>(value[1])))
    {
        parsed.outOfRange = true;
        return parsed;
    }
    const std::from_chars_result result = std::from_chars(begin, end, parsed.number, base);
    if (result.ec != std::errc())
    {
        parsed.number = 0;
        parsed.outOfRange = result.ec == std::errc::result_out_of_range;
    }
    return parsed;
}
}  // namespace

bool FwImageHeader::BeginsWith(const char* word) const
{
    return text.starts_with(word);
}

bool FwImageHeader::HasWord(const char* word) const
{
    return text.find(word) != std::string::npos;
}

bool FwImageHeader::Value(const char* key, std::string& value) const
{
    return VersionInfo::ExtractField(text, key, ',', value);
}

bool FwImageHeader::HexValue(const char* key, uint32_t& number) const
{
    std::string value;
    if (!Value(key, value))
        return false;
    number = parseNumber(value, 16).number;
    return true;
}

bool FwImageHeader::DecimalValue(const char* key, uint32_t& number) const
{
    std::string value;
    if (!Value(key, value))
        return false;
    const Parsed parsed = parseNumber(value, 10);
    number = parsed.number;
    return !parsed.outOfRange;
}

void FwImageHeader::ToUpper()
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool FwImageHeader::AllTokensAmong(const std::string& required, const std::string& list)
{
    return VersionInfo::ContainsAllTokens(list, required, " |:");
}
