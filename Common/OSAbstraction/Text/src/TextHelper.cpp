#include "TextHelper.h"

#include <charconv>
#include <cstdio>
#include <locale>
#include <sstream>

#include "GuiString.h"

namespace
{
// Formatted stream input of one number in the classic locale.
template <typename Number>
bool readNumber(const GuiString& text, Number& value)
{
    if (text.getText().empty())
        return false;
    std::istringstream stream(text.getText());
    stream.imbue(std::locale::classic());
    stream >> value;
    return !stream.fail();
}

// Right-aligns a text with blanks to width (width 0 or less leaves it as it is).
std::string alignRight(const std::string& text, int width)
{
    if (width <= 0 || text.size() >= static_cast<size_t>(width))
        return text;
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// Fixed notation as a stream writes it in the classic locale; a negative precision counts as 6.
bool formatFixed(double value, int decimals, std::string& text)
{
    char buffer[2048];
    std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals < 0 ? 6 : decimals);
    if (result.ec != std::errc())
        return false;
    text.assign(buffer, result.ptr);
    return true;
}

// Cuts a fixed-notation text to limit characters, or to its integer part where that is longer.
void cutToWidth(std::string& text, unsigned maxWidth)
{
    size_t limit = maxWidth + (text[0] == '-' ? 1 : 0);
    if (text.size() <= limit)
        return;
    size_t point = text.rfind('.');
    if (point == std::string::npos || point + 1 < limit)
        text.resize(limit);
    else
        text.resize(point);
}

void trimTrailingZeros(std::string& text)
{
    if (text.find('.') == std::string::npos)
        return;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
}

// "-0.00" and "-0" lose their sign.
void dropSignOfZero(std::string& text)
{
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
}
} // namespace

std::string IntToString(int value)
{
    return std::to_string(value);
}

std::string UIntToString(unsigned value)
{
    return std::to_string(value);
}

std::string Int64ToString(int64_t value)
{
    return std::to_string(value);
}

std::string UInt16ToHexString(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "0x%04x", value & 0xFFFFu);
    return text;
}

std::string UInt32ToHexString(unsigned value)
{
    char text[12];
    std::snprintf(text, sizeof(text), "0x%08x", value);
    return text;
}

std::string SecondsToTimeString(unsigned seconds)
{
    char text[24];
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string ToUpper(const std::string& text)
{
    std::string result(text);
    for (char& ch : result)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return result;
}

std::string ToLower(const std::string& text)
{
    std::string result(text);
    for (char& ch : result)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return result;
}

bool TextToInt(const GuiString& text, int& value)
{
    return readNumber(text, value);
}

bool TextToUnsigned(const GuiString& text, unsigned& value)
{
    return readNumber(text, value);
}

bool TextToDouble(const GuiString& text, double& value)
{
    return readNumber(text, value);
}

bool IntToText(int value, GuiString& text, int width)
{
    text.setText(alignRight(std::to_string(value), width));
    return true;
}

bool UIntToText(unsigned value, GuiString& text, int width)
{
    text.setText(alignRight(std::to_string(value), width));
    return true;
}

bool DoubleToText(double value, GuiString& text, int decimals, unsigned maxWidth, bool trimZeros)
{
    std::string result;
    if (!formatFixed(value, decimals, result))
        return false;
    if (maxWidth != 0 && decimals != 0)
        cutToWidth(result, maxWidth);
    if (trimZeros)
        trimTrailingZeros(result);
    dropSignOfZero(result);
    text.setText(result);
    return true;
}

bool ExtractBetween(const std::string& text, std::string& out, const std::string& startMarker,
                    const std::string& endMarker)
{
    const size_t start = text.find(startMarker);
    if (start == std::string::npos)
        return false;
    const size_t begin = start + startMarker.size();
    const size_t end = endMarker.empty() ? std::string::npos : text.find(endMarker, begin);
    out = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return true;
}

void JoinArguments(int count, const char* const* arguments, std::string& text)
{
    text.clear();
    for (int index = 0; index < count; ++index)
    {
        if (index > 0)
            text += ' ';
        for (const char* character = arguments[index]; *character != '\0'; ++character)
        {
            if (character[0] == '\'' && character[1] == '\'')
            {
                text += '"';
                ++character;
            }
            else
            {
                text += *character;
            }
        }
    }
}
