#include "CmdLineParams.h"

#include <algorithm>

namespace
{
char lowerCase(char character)
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

bool equalIgnoringCase(const std::string& left, const std::string& right)
{
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char a, char b) { return lowerCase(a) == lowerCase(b); });
}
}  // namespace

CmdLineParams::CmdLineParams(const std::string& commandLine) : text(commandLine)
{
    size_t position = 0;
    for (;;)
    {
        size_t blank = text.find(' ', position);
        size_t end = blank == std::string::npos ? text.size() : blank;
        if (end > position)
            words.push_back(text.substr(position, end - position));
        if (blank == std::string::npos)
            break;
        position = blank + 1;
    }
}

size_t CmdLineParams::IndexOf(const std::string& option) const
{
    return static_cast<size_t>(std::find_if(words.begin(), words.end(),
                                            [&option](const std::string& word) { return equalIgnoringCase(word, option); }) -
                               words.begin());
}

std::pair<std::string, bool> CmdLineParams::GetValue(const std::string& option) const
{
    size_t index = IndexOf(option);
    if (index + 1 >= words.size())
        return {std::string(), false};
    return {words[index + 1], true};
}

bool CmdLineParams::HasValue(const std::string& option) const
{
    return GetValue(option).second;
}

bool CmdLineParams::HasWord(const std::string& option) const
{
    return IndexOf(option) < words.size();
}
