/*
 * Splits method text into lines and builds it from them, with section markers told apart by a
 * two-character prefix.
 */
#include "MethodText.h"

std::vector<std::string> MethodText::splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // A last line without '\n' still counts, and a final '\n' adds no empty line: "a\n" gives
        // one line, "a\n\n" two.
        start = end + 1;
    }
    return lines;
}

bool MethodText::isMarker(const std::string& line)
{
    return line.size() >= 2 && line.compare(0, 2, MARKER_PREFIX) == 0;
}

// Call only after isMarker: substr throws for a line shorter than two characters.
std::string MethodText::markerText(const std::string& line)
{
    return line.substr(2);
}

void MethodText::appendMarker(std::string& out, const std::string& text)
{
    out += MARKER_PREFIX;
    appendLine(out, text);
}

void MethodText::appendLine(std::string& out, const std::string& line)
{
    out += line;
    out += '\n';
}
