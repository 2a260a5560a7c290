/*
 * Checks section lists and turns flag words into bits, each in one pass over the text from
 * separator to separator.
 */
#include "MethodCommandWords.h"

#include "TextHelper.h"

namespace
{
const char* const SEPARATORS = " :,\t";
}  // namespace

bool MethodCommandWords::checkSectionList(const std::string& text)
{
    size_t position = text.find_first_not_of(SEPARATORS);
    while (position != std::string::npos)
    {
        size_t end = text.find_first_of(SEPARATORS, position);
        const std::string word = text.substr(position, end == std::string::npos ? std::string::npos : end - position);
        if (word != "SYS" && word != "HOME" && word != "TT" && word != "COSY")
            return false;
        // In "SYS,COSY:LIST1,TT" the name LIST1 is skipped and TT is checked next. In "COSY:,TT"
        // no name follows the colon directly, so TT is checked as a section.
        if (word == "COSY" && end != std::string::npos && text[end] == ':' &&
            (end + 1 >= text.size() || std::string(SEPARATORS).find(text[end + 1]) == std::string::npos))
        {
            // The list name that follows is not checked.
            end = text.find_first_of(SEPARATORS, end + 1);
        }
        position = end == std::string::npos ? end : text.find_first_not_of(SEPARATORS, end);
    }
    return true;
}

uint32_t MethodCommandWords::parseFlags(const std::string& text)
{
    if (text.empty())
        return 0;
    const std::string upper = ToUpper(text);
    uint32_t bits = 0;
    size_t start = 0;
    while (true)
    {
        // Words are not trimmed, and an empty one is no flag: "load,off" gives 0x1 | 0x4 = 0x5,
        // but "ON," ends in an empty word and gives 0x1002. The bits found before a refused word
        // are kept.
        const size_t end = upper.find(',', start);
        const std::string word = upper.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (word == "LOAD")
            bits |= FLAG_LOAD;
        else if (word == "ON")
            bits |= FLAG_ON;
        else if (word == "OFF")
            bits |= FLAG_OFF;
        else if (word == "RUN")
            bits |= FLAG_RUN;
        else if (word == "CAN")
            bits |= FLAG_CAN;
        else
            return bits | FLAG_UNKNOWN;
        if (end == std::string::npos)
            return bits;
        start = end + 1;
    }
}
