/*
 * Converts data files between text and sorted pairs and steps through their keys; lines are taken
 * two at a time, so a value may itself look like a marker.
 */
#include "DataFile.h"

#include "MethodText.h"

#include <vector>

DataFile::Pairs DataFile::read(const std::string& text, std::string* fault)
{
    Pairs pairs;
    const std::vector<std::string> lines = MethodText::splitLines(text);
    size_t index = 0;
    for (; index + 1 < lines.size() && MethodText::isMarker(lines[index]); index += 2)
        pairs[MethodText::markerText(lines[index])] = lines[index + 1];
    if (fault == nullptr)
        return pairs;
    fault->clear();
    if (index < lines.size())
        *fault = MethodText::isMarker(lines[index]) ? "its key line " + std::to_string(index + 1) + " has no value line"
                                                    : "its line " + std::to_string(index + 1) + " is no key line";
    else if (!text.empty() && text.back() != '\n')
        *fault = "its last line has no line end (cut)";
    return pairs;
}

std::string DataFile::write(const Pairs& pairs)
{
    std::string text;
    for (const auto& [key, value] : pairs)
    {
        MethodText::appendMarker(text, key);
        MethodText::appendLine(text, value);
    }
    return text;
}

bool DataFile::nextKey(const Pairs& pairs, const std::string& key, std::string& next)
{
    if (pairs.empty())
        return false;
    if (key.empty())
    {
        next = pairs.begin()->first;
        return true;
    }
    auto found = pairs.find(key);
    if (found == pairs.end())
        return false;
    // With the keys A and B, A gives B and B gives the empty key; C was refused above.
    ++found;
    next = found == pairs.end() ? "" : found->first;
    return true;
}
