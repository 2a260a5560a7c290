/*
 * Converts between plain text and the inside of a JSON string, without the surrounding quotes.
 * Both directions cover the same seven characters and pass other bytes through, so unescaping an
 * escaped text gives back the original.
 */
#include "JsonEscape.h"

std::string JsonEscape(const std::string& text)
{
    std::string escaped;
    AppendJsonEscaped(text, escaped);
    return escaped;
}

// Appends to escaped without clearing it. For a"b the quote at index 1 first flushes a, then adds
// the backslash and the quote, and the last append brings b.
void AppendJsonEscaped(const std::string& text, std::string& escaped)
{
    size_t plainStart = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char letter = 0;
        switch (text[i])
        {
        case '"':
            letter = '"';
            break;
        case '\\':
            letter = '\\';
            break;
        case '\b':
            letter = 'b';
            break;
        case '\t':
            letter = 't';
            break;
        case '\n':
            letter = 'n';
            break;
        case '\f':
            letter = 'f';
            break;
        case '\r':
            letter = 'r';
            break;
        default:
            continue;
        }
        // The bytes since the last escape go in as one piece.
        escaped.append(text, plainStart, i - plainStart);
        escaped += '\\';
        escaped += letter;
        plainStart = i + 1;
    }
    escaped.append(text, plainStart, std::string::npos);
}

std::string JsonUnescape(const std::string& text)
{
    std::string unescaped;
    // An escape shrinks from two characters to one, so the result is not longer than the input.
    unescaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        // A backslash at the very end has no partner and is kept.
        if (c != '\\' || i + 1 == text.size())
        {
            unescaped += c;
            continue;
        }
        char produced = 0;
        switch (text[i + 1])
        {
        case '"':
            produced = '"';
            break;
        case '\\':
            produced = '\\';
            break;
        case 'b':
            produced = '\b';
            break;
        case 'f':
            produced = '\f';
            break;
        case 'n':
            produced = '\n';
            break;
        case 'r':
            produced = '\r';
            break;
        case 't':
            produced = '\t';
            break;
        default:
            // Not an escape of ours: the backslash stays, and the next character is looked at anew.
            unescaped += c;
            continue;
        }
        unescaped += produced;
        // Skips the second character, so an escaped backslash followed by n stays a backslash and
        // an n.
        ++i;
    }
    return unescaped;
}
