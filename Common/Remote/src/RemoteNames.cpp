/*
 * Takes apart and edits name lists held as one text with ";" between the names, working on copies
 * so that the caller's text stays unchanged.
 */
#include "RemoteNames.h"

#include "StringTokenizer.h"

std::vector<std::string> RemoteNames::split(const std::string& text)
{
    const StringTokenizer tokens(text, ";");
    std::vector<std::string> names;
    for (unsigned i = 0; i < tokens.Count(); ++i)
        names.emplace_back(tokens.At(i));
    return names;
}

std::string RemoteNames::removeFirst(const std::string& text, const std::string& name)
{
    const size_t at = text.find(name);
    if (at == std::string::npos)
        return text;
    std::string rest = text;
    // From "a;b;c", removing "b" gives "a;c" here, and removing "a" gives "b;c" in the next
    // branch.
    if (at > 0 && rest[at - 1] == ';')
        rest.erase(at - 1, name.size() + 1);
    else if (at + name.size() < rest.size() && rest[at + name.size()] == ';')
        rest.erase(at, name.size() + 1);
    else
        rest.erase(at, name.size());
    return rest;
}
