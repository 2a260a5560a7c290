#pragma once

#include <regex>
#include <string>
#include <vector>

// The usage texts of the shell functions whose names begin with prefix, as the answer of "flist" lists
// them, in their order.
inline std::vector<std::string> ListedFunctions(const std::string& list, const std::string& prefix)
{
    std::vector<std::string> listed;
    const std::regex row("\n +[0-9]+ (" + prefix + "[^\n]*)");
    for (std::sregex_iterator each(list.begin(), list.end(), row), end; each != end; ++each)
        listed.push_back((*each)[1]);
    return listed;
}

// What the shell printed for the command line up to the next command's echo; empty when it is missing.
inline std::string ShellAnswer(const std::string& output, const std::string& line)
{
    const std::string echo = "COMMAND TraceServer: ";
    const size_t start = output.find(echo + line + "\n");
    if (start == std::string::npos)
        return "";
    const size_t end = output.find(echo, start + echo.size());
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The first of fragments that text does not hold after the ones before it; empty when it holds them all
// in their order.
inline std::string MissingInOrder(const std::string& text, const std::vector<std::string>& fragments)
{
    size_t at = 0;
    for (const std::string& fragment : fragments)
    {
        at = text.find(fragment, at);
        if (at == std::string::npos)
            return fragment;
        at += fragment.size();
    }
    return "";
}
