/*
 * Builds a list definition as text, one instruction per line, and sends those lines to a process
 * in order. The constructor opens the list and writes a start trace, add() begins element lines or
 * appends arguments, and execute() adds the end trace just before sending.
 */
#include "CosyListWriter.h"

#include "InstructionSignal.h"
#include "OSUtilSignal.h"

#include <algorithm>
#include <cctype>

namespace
{
constexpr const char* ELEMENT_KEYWORD = "cosy:";
}  // namespace

CosyListWriter::CosyListWriter(int32_t number, const std::string& description)
    : number(number), description(description)
{
    text << "cosy:new " << number << ",1\ncosy:trc " << number << ",'>> " << description << "'";
}

void CosyListWriter::add(const std::string& added)
{
    std::string lower = added;
    // The lambda takes unsigned char because tolower() is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t keyword = lower.find(ELEMENT_KEYWORD);
    if (keyword == std::string::npos)
    {
        separate();
        text << lower;
        return;
    }
    commaPending = true;
    if (text.tellp() > 0)
        text << '\n';
    // For list 12, "COSY:WAIT 5" becomes "cosy:wait 12,5": the list number goes in as first
    // argument.
    const size_t space = lower.find(' ', keyword);
    if (space == std::string::npos)
        text << lower << ' ' << number;
    else
        text << lower.substr(0, space) << ' ' << number << ',' << lower.substr(space + 1);
}

void CosyListWriter::addInt(int32_t value)
{
    separate();
    text << value;
}

void CosyListWriter::addFloat(double value)
{
    separate();
    text << value;
}

void CosyListWriter::separate()
{
    // Only the first value after an element line gets a comma.
    if (commaPending)
        text << ',';
    commaPending = false;
}

void CosyListWriter::execute(int32_t pid)
{
    text << "\ncosy:trc " << number << ",'<< " << description << "'";
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        InstructionSignal::sendUnanswered(pid, line);
}
