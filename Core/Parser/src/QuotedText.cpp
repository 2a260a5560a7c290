#include "QuotedText.h"

void appendQuoted(std::string& out, const std::string& text)
{
    const size_t firstQuote = text.find_first_of("\"'");
    const char quote = firstQuote != std::string::npos && text[firstQuote] == '"' ? '\'' : '"';
    out += quote;
    out += text;
    out += quote;
}
