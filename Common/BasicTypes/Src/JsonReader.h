#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CAVariant;

// Recursive-descent JSON reader over a character stream with one character of put-back. A failed form
// gives back only the character that broke it; the next form is tried behind what it consumed. Every
// number reads as FLOAT, true and false as INT, null as NULL and undefined as EMPTY. Lists and records
// may begin at nesting depth 100 at most, which also bounds the reader's recursion.
class JsonReader
{
public:
    static constexpr int NESTING_LIMIT = 100;

    // The text must outlive the reader.
    explicit JsonReader(std::string_view text) : mText(text) {}

    // Reads one value at the given depth into out (which must be EMPTY).
    bool ReadValue(CAVariant& out, int depth);
    // Whether a failure passed through the nesting limit.
    bool NestingLimitReached() const { return mNestingLimitReached; }
    // Characters consumed so far (the text's length once the end was reached).
    size_t Position() const { return mPosition; }

private:
    static constexpr int END = -1;

    int Get();
    void PutBack();
    void SkipWhitespace();
    bool MatchToken(std::string_view token);
    bool ReadString(std::string& out);
    bool ReadNumber(double& out);
    bool ReadList(CAVariant& out, int depth);
    bool ReadRecord(CAVariant& out, int depth);

    std::string_view mText;
    size_t mPosition = 0;
    bool mNestingLimitReached = false;
};
