#pragma once

#include <string>
#include <vector>

// The lists of names that the broker keeps as one text joined by ";" (module ids of a service, services
// of a user). Any thread may call them.
namespace RemoteNames
{
// The names of the text, empty names dropped.
std::vector<std::string> split(const std::string& text);
// The text without the first occurrence of name: with the ";" before it, or with the one after it when
// it is the first name, or alone when it is the whole text.
std::string removeFirst(const std::string& text, const std::string& name);
}  // namespace RemoteNames
