#pragma once

#include <cstdint>
#include <string>
#include <utility>

// The text of one section header of an update image: items separated by ",", each KEY=VALUE or a bare
// word. A key (given with its "=") is found by a substring search over the whole text, the first
// occurrence counting, so items may come in any order; its value runs to the next "," or the end. A
// word is present when it occurs anywhere in the text. Used by one thread.
class FwImageHeader
{
public:
    explicit FwImageHeader(std::string text) : text(std::move(text)) {}

    const std::string& Text() const { return text; }
    // The trailer of an image: exactly "END".
    bool IsTrailer() const { return text == "END"; }
    bool BeginsWith(const char* word) const;
    bool HasWord(const char* word) const;
    // value := the value of key (with its "="); false, with value empty, when the key is absent.
    bool Value(const char* key, std::string& value) const;
    // The value read as a hexadecimal number, with or without "0x"; false when the key is absent. A
    // value that does not parse gives 0.
    bool HexValue(const char* key, uint32_t& number) const;
    // The value read as a decimal number; false when the key is absent, and when the value is a number
    // beyond the unsigned 32 bits (negative or too large), which no count of bytes can be. A value that
    // does not parse gives 0.
    bool DecimalValue(const char* key, uint32_t& number) const;
    // Converts the whole text, values included, to upper case.
    void ToUpper();

    // Whether every token of required is a token of list, both split at every " ", "|" and ":".
    static bool AllTokensAmong(const std::string& required, const std::string& list);

private:
    std::string text;
};
