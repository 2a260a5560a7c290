#pragma once

#include <cstdint>
#include <string>

class GuiString;

// Number-to-text helpers used throughout the firmware. They keep no state; every result is a new text.
std::string IntToString(int value);                 // "%d"
std::string UIntToString(unsigned value);           // "%lu"
std::string Int64ToString(int64_t value);           // decimal, "-" for negatives
std::string UInt16ToHexString(unsigned value);      // "0x%04x" of the low 16 bits
std::string UInt32ToHexString(unsigned value);      // "0x%08lx"
std::string SecondsToTimeString(unsigned seconds);  // "hh:mm:ss", hours not wrapped
// Copies with every byte mapped as the C library's toupper / tolower map it in the "C" locale.
std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);
// out := the text after the first start marker up to the next end marker (or the end of the text);
// false, out unchanged, when the start marker is not in the text.
bool ExtractBetween(const std::string& text, std::string& out, const std::string& startMarker,
                    const std::string& endMarker);
// text := the count arguments joined with single blanks, each doubled apostrophe ('') within an
// argument turned into a double quote, so that a shell argument can carry quotes.
void JoinArguments(int count, const char* const* arguments, std::string& text);

// Conversions between numbers and the text of a GuiString. The readers use formatted stream input in
// the classic locale: leading white space is skipped, the longest valid prefix is read and the text
// after it ignored; they answer false for an empty text, when no number could be read or when it does
// not fit the type.
bool TextToInt(const GuiString& text, int& value);
bool TextToUnsigned(const GuiString& text, unsigned& value);
bool TextToDouble(const GuiString& text, double& value);
// Decimal text, right-aligned with blanks to width when width is not 0.
bool IntToText(int value, GuiString& text, int width);
bool UIntToText(unsigned value, GuiString& text, int width);
// Fixed notation with decimals digits after the point (classic locale), cut (never rounded) to
// maxWidth characters where the integer part allows it, with trailing zeros trimmed on request and the
// sign of a zero dropped.
bool DoubleToText(double value, GuiString& text, int decimals, unsigned maxWidth, bool trimZeros);
