#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TotabSignal;

// The texts between the per-parameter "AT:" commands (times in minutes) and the time table's own "AT"
// entries (times in seconds), both with two decimals. Pure text work; any thread.
class TimeTableATSyntaxBuilder
{
public:
    static constexpr const char* BAD_SYNTAX = "BAD SYNTAX";

    // The syntaxes of a time-table-able parameter's "AT:" commands, built from its own set and query
    // syntaxes: set (token 9000), query (9001) and delete (9002), in this order.
    static std::vector<std::string> atSyntaxes(const std::string& setSyntax, const std::string& querySyntax);
    // The "AT" form ("AT", "AT?" or "AT:DEL") of an "AT:" command; BAD_SYNTAX for any other head, and for a
    // command holding both quote characters, which no quoting of the nested instruction could keep whole.
    static std::string atToClassic(const std::string& text, bool isQuery);
    // The "AT:" form of an "AT" line: "AT:", the mnemonic, the time in minutes and the arguments.
    static std::string classicToAt(const std::string& line);
    // The quote that holds text whole as a nested instruction: the double quote, unless the text's first
    // quote is a double quote; none ('\0') when the text holds that quote too.
    static char quoteFor(const std::string& text);
    // "AT ", the time in seconds with two decimals, "," and the quoted instruction; empty when the
    // instruction cannot be quoted whole.
    static std::string entryLine(uint32_t hundredths, const std::string& instruction);
    // The instruction as a controller writes it: the mnemonic and its input arguments.
    static std::string instructionText(const TotabSignal& instruction);
    // Without one leading and one trailing quote (single or double), each only where there is one.
    static std::string stripQuotes(const std::string& text);

    // Minutes with two decimals as seconds with two decimals: 1.50 gives 90.00.
    static std::string minutesToSeconds(const std::string& minutes);
    // Seconds with two decimals as minutes, cut to whole hundredths of a minute: 1.00 gives 0.01.
    static std::string secondsToMinutes(const std::string& seconds);
};
