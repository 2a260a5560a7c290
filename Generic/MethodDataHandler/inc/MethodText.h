#pragma once

#include <string>
#include <vector>

// The text lines of the method-data files: every line ends with a line feed; a marker line begins with
// two at-signs, the rest of it being its marker text.
namespace MethodText
{
constexpr const char* MARKER_PREFIX = "@@";

// The lines of a text, each without its line feed (and without a carriage return before it); a last
// line without line feed counts too.
std::vector<std::string> splitLines(const std::string& text);
// A line of at least two characters that begins with the prefix.
bool isMarker(const std::string& line);
// The marker text of a marker line.
std::string markerText(const std::string& line);
// Appends the marker line of text, and its line feed.
void appendMarker(std::string& out, const std::string& text);
// Appends the line and its line feed.
void appendLine(std::string& out, const std::string& line);
}  // namespace MethodText
