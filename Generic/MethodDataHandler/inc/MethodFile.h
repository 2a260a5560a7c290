#pragma once

#include <string>
#include <vector>

// The text of a method file: the marker line "ANNOTATION" with the annotation after it, then one group
// per answer of the save's list jobs, its first line as a marker line and its further lines as they
// are. A replay turns the text back into the instructions that rebuild the setup.
namespace MethodFile
{
constexpr const char* ANNOTATION_MARKER = "ANNOTATION";
constexpr const char* TIME_TABLE_MARKER = "TT";
constexpr const char* CLEAR_TIME_TABLE = "AT:DEL";

// The file text of a save: the annotation, then the answer lines, whose empty lines end the groups.
std::string write(const std::string& annotation, const std::vector<std::string>& answerLines);

struct Replay
{
    // In the order in which they are sent.
    std::vector<std::string> instructions;
    bool hasAnnotation = false;
    std::string annotation;
};
// The instructions of a method text: "AT:DEL" for a "TT" marker, a marker holding "COSY:" with "NEW "
// after its first ":", every other line as it is; the line after the "ANNOTATION" marker is the
// annotation; other markers give nothing.
Replay replay(const std::string& text);
// The line after the first "ANNOTATION" marker; empty when there is none.
std::string annotationOf(const std::string& text);
}  // namespace MethodFile
