// Tokenizes arbitrary text with arbitrary separators and modes and reads every token in every typed
// form. Checks that the pieces are the text cut apart: separator 0, token 0, separator 1, ... give the
// text back, with exactly one separator more than tokens.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FixedPoint.h"
#include "StringTokenizer.h"

// The first input byte modulo 4 gives the mode and the second modulo 5 the number of separator
// characters; these follow, and the rest is the text. Bytes 6 and 7 give mode 2 and two
// separators.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    int mode = data[0] % 4;
    size_t separatorLength = data[1] % 5;
    // Keeps the text length below from wrapping around; at equality the text is empty.
    if (size < 2 + separatorLength)
        return 0;
    std::string separators(reinterpret_cast<const char*>(data + 2), separatorLength);
    std::string text(reinterpret_cast<const char*>(data + 2 + separatorLength), size - 2 - separatorLength);

    StringTokenizer tokenizer(text, separators, mode);
    unsigned count = tokenizer.Count();
    if (text.empty() && count != 0)
        abort();

    bool hasZero = text.find('\0') != std::string::npos || separators.find('\0') != std::string::npos;
    std::string joined;
    // Runs two indexes past the last token: index count still yields the closing separator, while
    // count + 1 must add nothing to the joined text.
    for (unsigned i = 0; i <= count + 1; ++i)
    {
        joined += tokenizer.SeparatorAt(i);
        std::string token;
        bool present = tokenizer.GetString(i, token);
        if (present != (i < count))
            abort();
        joined += token;
        int integer = 0;
        unsigned unsignedValue = 0;
        double real = 0.0;
        FixedPoint number;
        std::string quoted;
        tokenizer.GetInt(i, integer);
        tokenizer.GetIntDec(i, integer);
        tokenizer.GetUnsigned(i, unsignedValue);
        tokenizer.GetUnsignedDec(i, unsignedValue);
        tokenizer.GetDouble(i, real);
        if (tokenizer.GetFixedPoint(i, number))
            number.toString();
        // Quoting accounts for exactly two characters: a token of four gives a quoted value of
        // two.
        if (tokenizer.GetQuoted(i, quoted) && quoted.size() + 2 != token.size())
            abort();
    }
    if (!hasZero && !text.empty() && joined != text)
        abort();

    for (unsigned char ch : separators)
        tokenizer.FindSeparator(static_cast<char>(ch), 0);
    if (!separators.empty())
    {
        // One removal must take out repeats of the character too, and the tokens already cut must
        // keep their count.
        tokenizer.RemoveFromSeparators(separators[0]);
        if (tokenizer.FindSeparator(separators[0], 0) != -1 || tokenizer.Count() != count)
            abort();
    }
    // Ends only if Next keeps advancing to the end.
    while (!tokenizer.AtEnd())
        tokenizer.Next();
    return 0;
}
