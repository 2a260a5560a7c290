/*
 * A recursive-descent JSON parser that fills a CAVariant from text. ReadValue tries the forms in
 * turn and calls ReadList and ReadRecord, which call it back with a greater depth. The methods
 * share one cursor, mPosition, which advances as characters are accepted. Finished text, lists and
 * records are handed over through adopting constructors and Take, so they are not copied.
 */
#include "JsonReader.h"

#include "CAVariant.h"
#include "JsonEscape.h"

#include <charconv>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <system_error>

namespace
{
// Wider than the JSON standard, which does not count vertical tab and form feed as whitespace.
bool IsWhitespace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Converts the number's characters in the "C" locale, whatever the process locale is. A value beyond
// the range of double gives what the C library's strtod gives (an infinity or a denormal or zero).
bool ConvertNumber(std::string_view digits, double& value)
{
    // from_chars does not accept a leading plus, which is one reason why ReadNumber takes the sign
    // off first.
    const char* const begin = digits.data();
    const char* const end = begin + digits.size();
    const std::from_chars_result result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc())
    {
        return true;
    }
    if (result.ec != std::errc::result_out_of_range)
    {
        return false;
    }
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod_l needs a terminated string, which the view does not guarantee.
    const std::string text(digits);
    value = strtod_l(text.c_str(), nullptr, cLocale);
    return true;
}
} // namespace

int JsonReader::Get()
{
    if (mPosition >= mText.size())
    {
        return END;
    }
    // The cast keeps bytes above 127 from turning negative where char is signed.
    return static_cast<unsigned char>(mText[mPosition++]);
}

// Valid just after a Get that returned a character; at the end of the text Get does not advance.
void JsonReader::PutBack()
{
    --mPosition;
}

void JsonReader::SkipWhitespace()
{
    while (mPosition < mText.size() && IsWhitespace(static_cast<unsigned char>(mText[mPosition])))
    {
        ++mPosition;
    }
}

// Skips leading whitespace but allows none inside the token.
bool JsonReader::MatchToken(std::string_view token)
{
    SkipWhitespace();
    for (const char expected : token)
    {
        const int c = Get();
        if (c == END)
        {
            return false;
        }
        if (c != static_cast<unsigned char>(expected))
        {
            PutBack();
            return false;
        }
    }
    return true;
}

bool JsonReader::ReadString(std::string& out)
{
    if (!MatchToken("\""))
    {
        return false;
    }
    const size_t start = mPosition;
    bool escaped = false;
    bool hasBackslash = false;
    for (;;)
    {
        const int c = Get();
        if (c == END)
        {
            return false;
        }
        if (escaped)
        {
            // The character after a backslash is passed over unseen, so an escaped quote does not
            // end the string.
            escaped = false;
        }
        else if (c == '\\')
        {
            escaped = true;
            hasBackslash = true;
        }
        else if (c == '"')
        {
            break;
        }
    }
    // The cursor is already behind the closing quote, hence the minus one.
    out.assign(mText.substr(start, mPosition - 1 - start));
    if (hasBackslash)
    {
        out = JsonUnescape(out);
    }
    return true;
}

bool JsonReader::ReadNumber(double& out)
{
    SkipWhitespace();
    bool negative = false;
    const int sign = Get();
    if (sign == '-')
    {
        negative = true;
    }
    else if (sign != '+' && sign != END)
    {
        PutBack();
    }
    // The number's characters stand together; each test reads one character and puts back a mismatch.
    const size_t start = mPosition;
    auto skipDigits = [this]() {
        while (mPosition < mText.size() && IsDigit(static_cast<unsigned char>(mText[mPosition])))
        {
            ++mPosition;
        }
    };
    skipDigits();
    if (mPosition < mText.size() && mText[mPosition] == '.')
    {
        ++mPosition;
        skipDigits();
    }
    if (mPosition < mText.size() && (mText[mPosition] == 'e' || mText[mPosition] == 'E'))
    {
        ++mPosition;
        if (mPosition < mText.size() && (mText[mPosition] == '-' || mText[mPosition] == '+'))
        {
            ++mPosition;
        }
        skipDigits();
    }
    if (mPosition == start)
    {
        return false;
    }
    // A point or exponent without a digit before it ("." or "e5") is no number.
    double value = 0.0;
    // For "-12.5" the sign is gone by now and 12.5 is converted.
    if (!ConvertNumber(mText.substr(start, mPosition - start), value))
    {
        return false;
    }
    out = negative ? value * -1.0 : value;
    return true;
}

// The value's form is found by trying, with scalars before containers. Numbers come out as FLOAT,
// even whole ones.
bool JsonReader::ReadValue(CAVariant& out, int depth)
{
    std::string text;
    if (ReadString(text))
    {
        auto* adopted = new std::string(std::move(text));
        CAVariant value(adopted);
        out.Take(value);
        return true;
    }
    double number = 0.0;
    if (ReadNumber(number))
    {
        out = number;
        return true;
    }
    if (MatchToken("true"))
    {
        // JSON true and false become INT 1 and 0, not BOOLEAN.
        out = 1;
        return true;
    }
    if (MatchToken("false"))
    {
        out = 0;
        return true;
    }
    if (MatchToken("null"))
    {
        out.SetKind(VARIANT_NULL);
        return true;
    }
    if (MatchToken("undefined"))
    {
        // Leaves out as it was, which is EMPTY for list elements, members and the top value from
        // ParseJSON.
        return true;
    }
    // Bounds the recursion, and with it the stack. Scalars return earlier, so they are still read
    // at this depth.
    if (depth > NESTING_LIMIT)
    {
        mNestingLimitReached = true;
        return false;
    }
    return ReadList(out, depth) || ReadRecord(out, depth);
}

bool JsonReader::ReadList(CAVariant& out, int depth)
{
    if (!MatchToken("["))
    {
        return false;
    }
    // The unique_ptr frees the partly read list on the early returns.
    auto list = std::make_unique<CAVariant::Vector>();
    if (!MatchToken("]"))
    {
        do
        {
            CAVariant& element = list->emplace_back();
            // A comma must be followed by a value, so "[1,]" fails here at the bracket.
            if (!ReadValue(element, depth + 1))
            {
                return false;
            }
        } while (MatchToken(","));
        if (!MatchToken("]"))
        {
            return false;
        }
    }
    // The adopting constructor takes a pointer by reference, so it needs a named variable.
    CAVariant::Vector* adopted = list.release();
    CAVariant value(adopted);
    out.Take(value);
    return true;
}

bool JsonReader::ReadRecord(CAVariant& out, int depth)
{
    if (!MatchToken("{"))
    {
        return false;
    }
    auto map = std::make_unique<CAVariant::Object>();
    if (!MatchToken("}"))
    {
        do
        {
            std::string key;
            if (!ReadString(key) || !MatchToken(":"))
            {
                return false;
            }
            CAVariant member;
            if (!ReadValue(member, depth + 1))
            {
                return false;
            }
            const auto [position, inserted] = map->try_emplace(std::move(key));
            // A repeated key fails the parse instead of replacing the first member.
            if (!inserted)
            {
                return false;
            }
            // The key is inserted with an EMPTY value and the member is moved in, which avoids
            // copying a nested tree.
            position->second.Take(member);
        } while (MatchToken(","));
        if (!MatchToken("}"))
        {
            return false;
        }
    }
    CAVariant::Object* adopted = map.release();
    CAVariant value(adopted);
    out.Take(value);
    return true;
}
