#include "StringTokenizer.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "FixedPoint.h"

namespace
{
const char DEFAULT_SEPARATORS[] = " ,";

// Outcome of reading a token as a number; only NUMBER_ACCEPTED succeeds.
enum NumberResult { NUMBER_ACCEPTED = 0, NUMBER_OUT_OF_RANGE = 1, NUMBER_LEFT_OVER = 2 };

// The "C" locale, so that number texts never depend on the locale of the process.
locale_t classicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool isQuote(char ch)
{
    return ch == '"' || ch == '\'';
}

bool isBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool endsToken(const std::string& token, const char* end)
{
    return end == token.c_str() + token.size();
}

// The 32-bit unsigned reading of the C library (as where long has 32 bits): a magnitude above
// 0xFFFFFFFF is a range error with the value 0xFFFFFFFF, a negated one wraps in 32 bits. A "-" after
// the leading white space is a range error for an unsigned number.
NumberResult readUnsigned32(const std::string& token, int base, uint32_t& value)
{
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    unsigned long long raw = strtoull_l(begin, &end, base, classicLocale());
    bool rangeError = errno == ERANGE;
    const char* first = begin;
    while (isBlank(*first))
        ++first;
    bool negative = *first == '-';
    unsigned long long magnitude = negative ? 0ULL - raw : raw;
    if (rangeError || magnitude > UINT32_MAX)
    {
        value = UINT32_MAX;
        return NUMBER_OUT_OF_RANGE;
    }
    value = static_cast<uint32_t>(raw);
    if (negative)
        return NUMBER_OUT_OF_RANGE;
    return endsToken(token, end) ? NUMBER_ACCEPTED : NUMBER_LEFT_OVER;
}

// The 32-bit signed reading: a token beginning with "0x" is read as an unsigned bit pattern, any
// other one as a signed number whose range error gives the nearer 32-bit limit.
NumberResult readSigned32(const std::string& token, int base, int32_t& value)
{
    if (token.compare(0, 2, "0x") == 0)
    {
        uint32_t bits = 0;
        NumberResult result = readUnsigned32(token, base, bits);
        value = static_cast<int32_t>(bits);
        return result;
    }
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    long long raw = strtoll_l(begin, &end, base, classicLocale());
    if (errno == ERANGE || raw > INT32_MAX || raw < INT32_MIN)
    {
        value = raw < 0 ? INT32_MIN : INT32_MAX;
        return NUMBER_OUT_OF_RANGE;
    }
    value = static_cast<int32_t>(raw);
    return endsToken(token, end) ? NUMBER_ACCEPTED : NUMBER_LEFT_OVER;
}

// Reads a present, non-empty token with reader; an absent or empty token leaves out unchanged.
template <typename Number, typename Reader>
bool readToken(const std::string& token, bool present, Number& out, Reader reader)
{
    if (!present || token.empty())
        return false;
    return reader(token, out) == NUMBER_ACCEPTED;
}

// True when a double quote at position at, which would open a nested level at depth levels, closes the
// pending apostrophe's level instead.
bool closesApostropheLevel(const std::string& text, const std::string& separators, size_t at, int depth)
{
    if (at + 1 == text.size())
        return true;
    char next = text[at + 1];
    if (separators.find(next) != std::string::npos || next == ' ' || next == ',')
        return true;
    return next == '\'' && depth > 3;
}

// End (one past the closing quote) of the quoted part that starts at start, or npos when the text ends
// first. Nested levels alternate the quote kind; outside mode 2 an apostrophe inside a double-quoted
// part ("it's") needs no partner.
size_t quotedPartEnd(const std::string& text, const std::string& separators, size_t start, int mode)
{
    const bool plain = mode == 2;
    char expected = text[start];
    int depth = 1;
    int apostrophes = 0;
    for (size_t at = start + 1; at < text.size(); ++at)
    {
        char ch = text[at];
        if (!isQuote(ch))
            continue;
        if (ch == expected)
        {
            --depth;
            if (!plain && ch == '\'' && apostrophes > 0)
                --apostrophes;
        }
        else if (!plain && ch == '"' && apostrophes == 1 && closesApostropheLevel(text, separators, at, depth + 1))
        {
            depth -= 2;
            apostrophes = 0;
            if (depth <= 0)
                return at + 1;
            continue;
        }
        else
        {
            ++depth;
            if (!plain && ch == '\'')
                ++apostrophes;
        }
        expected = expected == '"' ? '\'' : '"';
        if (depth == 0)
            return at + 1;
    }
    return std::string::npos;
}
} // namespace

void StringTokenizer::Pieces::clear()
{
    buffer.clear();
    offsets.clear();
}

void StringTokenizer::Pieces::begin()
{
    offsets.push_back(static_cast<uint32_t>(buffer.size()));
}

void StringTokenizer::Pieces::append(const char* text, size_t length)
{
    buffer.append(text, length);
}

void StringTokenizer::Pieces::end()
{
    buffer.push_back('\0');
}

unsigned StringTokenizer::Pieces::count() const
{
    return static_cast<unsigned>(offsets.size());
}

const char* StringTokenizer::Pieces::at(unsigned i) const
{
    return i < count() ? buffer.c_str() + offsets[i] : "";
}

std::string StringTokenizer::Pieces::text(unsigned i) const
{
    if (i >= count())
        return std::string();
    size_t end = i + 1 < count() ? offsets[i + 1] : buffer.size();
    return buffer.substr(offsets[i], end - 1 - offsets[i]);
}

StringTokenizer::StringTokenizer(const std::string& text, const std::string& separators, int mode)
    : mMode(mode), mCursor(0)
{
    Tokenize(text, separators, mode);
}

StringTokenizer::StringTokenizer(const std::string& text, int mode) : StringTokenizer(text, DEFAULT_SEPARATORS, mode)
{
}

StringTokenizer::StringTokenizer(const StringTokenizer& other) = default;

StringTokenizer& StringTokenizer::operator=(const StringTokenizer& other) = default;

StringTokenizer::~StringTokenizer() = default;

void StringTokenizer::Tokenize(const std::string& text, const std::string& separators, int mode)
{
    mMode = mode;
    if (!tokenizeInMode(text, separators, mode))
        tokenizeInMode(text, separators, 2);
}

bool StringTokenizer::tokenizeInMode(const std::string& text, const std::string& separators, int mode)
{
    mTokens.clear();
    mSeparators.clear();
    mCursor = 0;
    if (text.empty())
        return true;
    auto isSeparator = [&separators](char ch) { return separators.find(ch) != std::string::npos; };

    bool inToken = !isSeparator(text[0]) || mode == 1;
    mSeparators.begin();
    if (inToken)
    {
        mSeparators.end();
        mTokens.begin();
    }
    for (size_t at = 0; at < text.size();)
    {
        char ch = text[at];
        size_t next = at + 1;
        if (isQuote(ch))
        {
            next = quotedPartEnd(text, separators, at, mode);
            if (next == std::string::npos)
            {
                if (mode != 2)
                    return false;
                next = text.size();
            }
        }
        if (isSeparator(ch))
        {
            if (inToken)
            {
                mTokens.end();
                mSeparators.begin();
                inToken = false;
            }
            mSeparators.append(text.data() + at, next - at);
            if (mode == 1)
            {
                mSeparators.end();
                mTokens.begin();
                inToken = true;
            }
        }
        else
        {
            if (!inToken)
            {
                mSeparators.end();
                mTokens.begin();
                inToken = true;
            }
            mTokens.append(text.data() + at, next - at);
        }
        at = next;
    }
    if (inToken)
    {
        mTokens.end();
        mSeparators.begin();
    }
    mSeparators.end();
    return true;
}

unsigned StringTokenizer::Count() const
{
    return mTokens.count();
}

const char* StringTokenizer::At(unsigned i) const
{
    return mTokens.at(i);
}

bool StringTokenizer::GetString(unsigned i, std::string& out) const
{
    out = mTokens.text(i);
    return i < Count();
}

bool StringTokenizer::GetInt(unsigned i, int& out) const
{
    return readToken(mTokens.text(i), i < Count(), out,
                     [](const std::string& token, int& value) { return readSigned32(token, 0, value); });
}

bool StringTokenizer::GetIntDec(unsigned i, int& out) const
{
    return readToken(mTokens.text(i), i < Count(), out,
                     [](const std::string& token, int& value) { return readSigned32(token, 10, value); });
}

bool StringTokenizer::GetUnsigned(unsigned i, unsigned& out) const
{
    return readToken(mTokens.text(i), i < Count(), out,
                     [](const std::string& token, unsigned& value) { return readUnsigned32(token, 0, value); });
}

bool StringTokenizer::GetUnsignedDec(unsigned i, unsigned& out) const
{
    return readToken(mTokens.text(i), i < Count(), out,
                     [](const std::string& token, unsigned& value) { return readUnsigned32(token, 10, value); });
}

bool StringTokenizer::GetDouble(unsigned i, double& out) const
{
    // Infinity and not-a-number are no numbers of the command language: they go to the integer
    // reading, which refuses them.
    auto readDouble = [](const std::string& token, double& value) {
        const char* begin = token.c_str();
        char* end = nullptr;
        errno = 0;
        double raw = strtod_l(begin, &end, classicLocale());
        if (errno != ERANGE && endsToken(token, end) && std::isfinite(raw))
        {
            value = raw;
            return NUMBER_ACCEPTED;
        }
        int32_t integer = 0;
        NumberResult result = readSigned32(token, 0, integer);
        value = integer;
        return result;
    };
    return readToken(mTokens.text(i), i < Count(), out, readDouble);
}

bool StringTokenizer::GetFixedPoint(unsigned i, FixedPoint& out) const
{
    double value = 0.0;
    return GetDouble(i, value) && assignFixedPoint(mTokens.text(i), out);
}

bool StringTokenizer::GetQuoted(unsigned i, std::string& out) const
{
    out.clear();
    if (i >= Count())
    {
        out = "error: wrong index";
        return false;
    }
    std::string token = mTokens.text(i);
    if (token.size() >= 2 && isQuote(token.front()) && token.back() == token.front())
    {
        out = token.substr(1, token.size() - 2);
        return true;
    }
    out = "error: string not correctly quoted";
    return false;
}

const char* StringTokenizer::SeparatorAt(unsigned i) const
{
    return mSeparators.at(i);
}

int StringTokenizer::FindSeparator(char ch, unsigned from) const
{
    if (from > Count())
        return -1;
    for (unsigned i = from; i < mSeparators.count(); ++i)
        if (mSeparators.text(i).find(ch) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

void StringTokenizer::RemoveFromSeparators(char ch)
{
    Pieces cleaned;
    for (unsigned i = 0; i < mSeparators.count(); ++i)
    {
        std::string text = mSeparators.text(i);
        std::erase(text, ch);
        cleaned.begin();
        cleaned.append(text.data(), text.size());
        cleaned.end();
    }
    mSeparators = std::move(cleaned);
}

unsigned StringTokenizer::GetCursor() const
{
    return mCursor;
}

void StringTokenizer::SetCursor(unsigned cursor)
{
    mCursor = cursor;
}

bool StringTokenizer::AtEnd() const
{
    return mCursor >= Count();
}

const char* StringTokenizer::Next()
{
    return At(mCursor++);
}

bool StringTokenizer::NextString(std::string& out)
{
    return GetString(mCursor++, out);
}

bool StringTokenizer::NextInt(int& out)
{
    return GetInt(mCursor++, out);
}

bool StringTokenizer::NextIntDec(int& out)
{
    return GetIntDec(mCursor++, out);
}

bool StringTokenizer::NextUnsigned(unsigned& out)
{
    return GetUnsigned(mCursor++, out);
}

bool StringTokenizer::NextUnsignedDec(unsigned& out)
{
    return GetUnsignedDec(mCursor++, out);
}

bool StringTokenizer::NextDouble(double& out)
{
    return GetDouble(mCursor++, out);
}

bool StringTokenizer::NextFixedPoint(FixedPoint& out)
{
    return GetFixedPoint(mCursor++, out);
}

bool StringTokenizer::NextQuoted(std::string& out)
{
    return GetQuoted(mCursor++, out);
}
