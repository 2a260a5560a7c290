#include "TimeTableATSyntaxBuilder.h"

#include "ParElem.h"
#include "StringTokenizer.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace
{
TraceScope builderScope("TimeTableATSyntaxBuilder");

// A non-negative number with at most two decimals as hundredths; 0 for a text that is none.
uint64_t hundredths(const std::string& text)
{
    uint64_t whole = 0;
    size_t i = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        whole = whole * 10 + static_cast<uint64_t>(text[i] - '0');
    uint64_t fraction = 0;
    int digits = 0;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            if (digits < 2)
            {
                fraction = fraction * 10 + static_cast<uint64_t>(text[i] - '0');
                ++digits;
            }
    if (i != text.size() || text.empty())
        return 0;
    for (; digits < 2; ++digits)
        fraction *= 10;
    return whole * 100 + fraction;
}

std::string twoDecimals(uint64_t hundredthsValue)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%02llu", static_cast<unsigned long long>(hundredthsValue / 100),
                  static_cast<unsigned long long>(hundredthsValue % 100));
    return text;
}

// The tokens from 2 on: a blank before token 2, a comma before every later one.
std::string furtherTokens(const StringTokenizer& tokens)
{
    std::string result;
    for (unsigned i = 2; i < tokens.Count(); ++i)
        result += std::string(i == 2 ? " " : ",") + tokens.At(i);
    return result;
}

bool endsWithDelete(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& each : tail)
        each = static_cast<char>(std::toupper(static_cast<unsigned char>(each)));
    return tail == ":DEL";
}
}  // namespace

std::vector<std::string> TimeTableATSyntaxBuilder::atSyntaxes(const std::string& setSyntax,
                                                               const std::string& querySyntax)
{
    // The head ends at the first tab or blank; without one, or with one first, the whole syntax is the head.
    const auto withTime = [](const std::string& syntax) {
        const size_t cut = syntax.find_first_of("\t ");
        const bool whole = cut == std::string::npos || cut == 0;
        return "AT:" + (whole ? syntax : syntax.substr(0, cut)) + " <inout:TimeInMinutes>" +
               (whole ? std::string() : syntax.substr(cut));
    };
    const size_t cut = setSyntax.find_first_of("?\t ");
    const std::string head = cut == std::string::npos || cut == 0 ? setSyntax : setSyntax.substr(0, cut);
    return {withTime(setSyntax), withTime(querySyntax), "AT:" + head + ":DEL [<inout:TimeInMinutes>]"};
}

std::string TimeTableATSyntaxBuilder::minutesToSeconds(const std::string& minutes)
{
    return twoDecimals(hundredths(minutes) * 60);
}

std::string TimeTableATSyntaxBuilder::secondsToMinutes(const std::string& seconds)
{
    // Hundredths of a second over 60: whole hundredths of a minute, the rest cut.
    return twoDecimals(hundredths(seconds) / 60);
}

std::string TimeTableATSyntaxBuilder::stripQuotes(const std::string& text)
{
    const auto isQuote = [](char each) { return each == '"' || each == '\''; };
    size_t begin = 0;
    size_t end = text.size();
    if (end > begin && isQuote(text[begin]))
        ++begin;
    if (end > begin && isQuote(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

char TimeTableATSyntaxBuilder::quoteFor(const std::string& text)
{
    const size_t firstQuote = text.find_first_of("\"'");
    const char quote = firstQuote != std::string::npos && text[firstQuote] == '"' ? '\'' : '"';
    // The nested instruction stands in quote: a quote inside would end it early and let the rest run as a
    // command of its own.
    return text.find(quote) == std::string::npos ? quote : '\0';
}

std::string TimeTableATSyntaxBuilder::instructionText(const TotabSignal& instruction)
{
    std::string args;
    instruction.appendArgText(args, ParElem::DIR_IN);
    return args.empty() ? std::string(instruction.getMnemonic()) : std::string(instruction.getMnemonic()) + " " + args;
}

std::string TimeTableATSyntaxBuilder::entryLine(uint32_t hundredthsValue, const std::string& instruction)
{
    const char quote = quoteFor(instruction);
    if (quote == '\0')
        return std::string();
    return "AT " + twoDecimals(hundredthsValue) + "," + quote + instruction + quote;
}

std::string TimeTableATSyntaxBuilder::atToClassic(const std::string& text, bool isQuery)
{
    if (text.size() < 3 || std::toupper(static_cast<unsigned char>(text[0])) != 'A' ||
        std::toupper(static_cast<unsigned char>(text[1])) != 'T' || text[2] != ':')
        return BAD_SYNTAX;
    const char quote = quoteFor(text);
    if (quote == '\0')
        return BAD_SYNTAX;
    const StringTokenizer tokens(text);
    std::string name = std::string(tokens.At(0)).substr(3);
    const std::string time = tokens.Count() >= 2 ? minutesToSeconds(tokens.At(1)) : twoDecimals(0);
    std::string result;
    if (isQuery)
        result = "AT? " + time + "," + quote + name + furtherTokens(tokens);
    else if (endsWithDelete(name))
    {
        name.resize(name.size() - 4);
        result = "AT:DEL " + (tokens.Count() >= 2 ? time + "," : std::string()) + quote + name;
    }
    else
        result = "AT " + time + "," + quote + name + furtherTokens(tokens);
    result += quote;
    TRACE_PRINTF(builderScope, 1, "TTBL :AT-transformation: %s", result.c_str());
    return result;
}

std::string TimeTableATSyntaxBuilder::classicToAt(const std::string& line)
{
    const StringTokenizer tokens(line);
    const std::string instruction = stripQuotes(tokens.At(2));
    const StringTokenizer parts(instruction);
    const std::string mnemonic = parts.At(0);
    std::string rest = instruction.substr(std::min(instruction.size(), instruction.find(mnemonic) + mnemonic.size()));
    rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
    if (!rest.empty() && rest[0] != ',')
        rest.insert(0, ",");
    return "AT:" + mnemonic + " " + secondsToMinutes(tokens.At(1)) + rest;
}
