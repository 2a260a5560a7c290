/*
 * Builds the text of a stored method and turns such a text back into instructions. Writing puts
 * the annotation first, then stores each group of answer lines as a marker line followed by its
 * instructions. Replaying keeps the instructions in order, turns some markers into an instruction
 * of their own and drops the rest.
 */
#include "MethodFile.h"

#include "MethodText.h"

std::string MethodFile::write(const std::string& annotation, const std::vector<std::string>& answerLines)
{
    std::string text;
    MethodText::appendMarker(text, ANNOTATION_MARKER);
    MethodText::appendLine(text, annotation);
    // An empty line ends a group and is not stored itself: "HOME", "FILE:ANNO?", "", "TT" become
    // "@@HOME", "FILE:ANNO?", "@@TT".
    bool groupStart = true;
    for (const std::string& line : answerLines)
    {
        if (groupStart)
        {
            MethodText::appendMarker(text, line);
            groupStart = false;
        }
        else if (line.empty())
            groupStart = true;
        else
            MethodText::appendLine(text, line);
    }
    return text;
}

MethodFile::Replay MethodFile::replay(const std::string& text)
{
    Replay result;
    const std::vector<std::string> lines = MethodText::splitLines(text);
    for (size_t index = 0; index < lines.size(); ++index)
    {
        const std::string& line = lines[index];
        if (!MethodText::isMarker(line))
        {
            result.instructions.push_back(line);
            continue;
        }
        const std::string marker = MethodText::markerText(line);
        // "NEW " goes in right after the first colon, so a marker "COSY:X" replays as "COSY:NEW
        // X".
        const size_t colon = marker.find(':');
        if (marker == TIME_TABLE_MARKER)
            result.instructions.push_back(CLEAR_TIME_TABLE);
        else if (marker.find("COSY:") != std::string::npos)
            result.instructions.push_back(std::string(marker).insert(colon + 1, "NEW "));
        else if (marker == ANNOTATION_MARKER)
        {
            result.hasAnnotation = true;
            // Stepping the index past the annotation keeps its text from being replayed as an
            // instruction.
            result.annotation = index + 1 < lines.size() ? lines[++index] : "";
        }
    }
    return result;
}

std::string MethodFile::annotationOf(const std::string& text)
{
    const std::vector<std::string> lines = MethodText::splitLines(text);
    for (size_t index = 0; index < lines.size(); ++index)
        if (MethodText::isMarker(lines[index]) && MethodText::markerText(lines[index]) == ANNOTATION_MARKER)
            return index + 1 < lines.size() ? lines[index + 1] : "";
    return "";
}
