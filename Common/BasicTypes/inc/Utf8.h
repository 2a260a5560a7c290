#pragma once
// Conversion between 8-bit text (ISO 8859-1) and UTF-8, and the classification of UTF-8 lead bytes.

#include <string>
#include <string_view>

// The length of the UTF-8 sequence that the byte begins: 1 to 4, or 0 for a continuation byte and for
// the bytes 0xF8 to 0xFF, which begin no sequence.
constexpr int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
    {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0)
    {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0)
    {
        return 4;
    }
    return 0;
}

// True when the first byte of the text that is not a single-byte character begins a multi-byte sequence;
// false when that byte is no lead byte, or when the text holds single-byte characters only.
constexpr bool utf8HasMultibyte(std::string_view text)
{
    for (const char c : text)
    {
        const int length = utf8SequenceLength(static_cast<unsigned char>(c));
        if (length != 1)
        {
            return length >= 2;
        }
    }
    return false;
}

// ISO 8859-1 text to UTF-8: bytes below 0x80 are copied, every other byte becomes two bytes.
inline std::string latin1ToUtf8(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
        {
            result += c;
        }
        else
        {
            result += static_cast<char>(0xC0 | (byte >> 6));
            result += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return result;
}

// UTF-8 text to 8-bit text. Code points up to U+00FF become their ISO 8859-1 byte; a longer sequence
// becomes the low 8 bits formed from its last two bytes. A byte that begins no sequence, or a sequence
// cut off by the end of the text, empties the output and answers false.
inline bool utf8ToLatin1(std::string_view text, std::string& output)
{
    output.clear();
    size_t position = 0;
    while (position < text.size())
    {
        const auto length = static_cast<size_t>(utf8SequenceLength(static_cast<unsigned char>(text[position])));
        if (length == 0 || length > text.size() - position)
        {
            output.clear();
            return false;
        }
        if (length == 1)
        {
            output += text[position];
        }
        else
        {
            const auto high = static_cast<unsigned char>(text[position + length - 2]);
            const auto low = static_cast<unsigned char>(text[position + length - 1]);
            output += static_cast<char>(static_cast<unsigned char>((high << 6) | (low & 0x3F)));
        }
        position += length;
    }
    return true;
}
