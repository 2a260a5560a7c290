#include "DataFile.h"

#include "MethodText.h"

#include <vector>

DataFile::Pairs DataFile::read(const std::string& text)
{
    Pairs pairs;
    const std::vector<std::string> lines = MethodText::splitLines(text);
    for (size_t index = 0; index + 1 < lines.size() && MethodText::isMarker(lines[index]); index += 2)
        pairs[MethodText::markerText(lines[index])] = lines[index + 1];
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
    ++found;
    next = found == pairs.end() ? "" : found->first;
    return true;
}
