#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FixedPoint;

// Splits a text into tokens and the separator runs between them and reads the tokens as typed values.
// The text is copied. After tokenizing a non-empty text there is exactly one separator more than there
// are tokens: separator i is the (possibly empty) run before token i, the last one the run after the
// last token. Quoted parts (double or single quotes, nested levels alternating the quote kind) are kept
// together with their quotes.
//
// Modes: 0 separator characters form runs; 1 every separator character stands alone, so empty tokens
// appear between, before and after separators; 2 like 0 with plain quote nesting (no apostrophe rule).
// A text with an unclosed quoted part is tokenized in mode 2, where that part takes the rest of the text.
//
// Reads never index out of range: an index at or above Count gives false or an empty text. Each object
// is used by one thread at a time.
class StringTokenizer {
public:
    StringTokenizer(const std::string& text, const std::string& separators, int mode = 0);
    // Separators blank and comma.
    explicit StringTokenizer(const std::string& text, int mode = 0);
    StringTokenizer(const StringTokenizer& other);
    StringTokenizer& operator=(const StringTokenizer& other);
    virtual ~StringTokenizer();

    // Sets the mode and tokenizes anew; the cursor goes back to 0.
    void Tokenize(const std::string& text, const std::string& separators, int mode);

    unsigned Count() const;
    // Token i, or an empty text when i is not below Count.
    const char* At(unsigned i) const;
    bool GetString(unsigned i, std::string& out) const;
    // Integer reads: base from the prefix (0x hexadecimal, leading 0 octal) or base 10 (Dec forms). A
    // signed token beginning with "0x" is read as a 32-bit pattern; the unsigned forms refuse a "-".
    // Only a whole token in the 32-bit range succeeds; an empty token leaves out unchanged, any other
    // failure leaves in out what could be read.
    bool GetInt(unsigned i, int& out) const;
    bool GetIntDec(unsigned i, int& out) const;
    bool GetUnsigned(unsigned i, unsigned& out) const;
    bool GetUnsignedDec(unsigned i, unsigned& out) const;
    // A whole token read as a double (classic locale); failing that, GetInt's value and result.
    bool GetDouble(unsigned i, double& out) const;
    // GetDouble must succeed; the number is then parsed from the token's text with its decimals.
    bool GetFixedPoint(unsigned i, FixedPoint& out) const;
    // The token without its enclosing pair of equal quotes, or an error text and false.
    bool GetQuoted(unsigned i, std::string& out) const;

    // Separator i (the run before token i), valid for i up to Count; otherwise an empty text.
    const char* SeparatorAt(unsigned i) const;
    // Index of the first separator at or after from that contains ch; -1 when there is none.
    int FindSeparator(char ch, unsigned from) const;
    // Deletes every ch from every separator; the separators stay, possibly empty.
    void RemoveFromSeparators(char ch);

    unsigned GetCursor() const;
    void SetCursor(unsigned cursor);
    bool AtEnd() const;
    // The Get forms on the token at the cursor; the cursor moves on by one whether they succeed or not.
    const char* Next();
    bool NextString(std::string& out);
    bool NextInt(int& out);
    bool NextIntDec(int& out);
    bool NextUnsigned(unsigned& out);
    bool NextUnsignedDec(unsigned& out);
    bool NextDouble(double& out);
    bool NextFixedPoint(FixedPoint& out);
    bool NextQuoted(std::string& out);

private:
    // The pieces, each ended by a zero byte in its buffer, with their start offsets.
    struct Pieces {
        std::string buffer;
        std::vector<uint32_t> offsets;

        void clear();
        void begin();
        void append(const char* text, size_t length);
        void end();
        unsigned count() const;
        const char* at(unsigned i) const;
        std::string text(unsigned i) const;
    };

    // False when a quoted part does not close and the mode is not 2.
    bool tokenizeInMode(const std::string& text, const std::string& separators, int mode);

    int mMode;
    unsigned mCursor;
    Pieces mTokens;
    Pieces mSeparators;
};
