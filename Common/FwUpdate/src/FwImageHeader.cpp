#include "FwImageHeader.h"

#include "VersionInfo.h"

#include <cctype>
#include <charconv>

namespace
{
uint32_t parseNumber(const std::string& value, int base)
{
    const char* begin = value.data();
    const char* end = begin + value.size();
    if (base == 16 && value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X'))
        begin += 2;
    uint32_t number = 0;
    if (std::from_chars(begin, end, number, base).ec != std::errc())
        return 0;
    return number;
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
    number = parseNumber(value, 16);
    return true;
}

bool FwImageHeader::DecimalValue(const char* key, uint32_t& number) const
{
    std::string value;
    if (!Value(key, value))
        return false;
    number = parseNumber(value, 10);
    return true;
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
