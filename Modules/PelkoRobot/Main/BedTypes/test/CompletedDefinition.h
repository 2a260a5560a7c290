#pragma once

#include <string>
#include <utility>
#include <vector>

// The members of body (a member list without braces), followed by each required member (name, JSON
// value) that body does not name: a definition whose other members read without a report.
inline std::string CompletedMembers(const std::string& body,
                                    const std::vector<std::pair<std::string, std::string>>& required)
{
    std::string members = body;
    for (const auto& [key, value] : required)
    {
        if (body.find("\"" + key + "\"") == std::string::npos)
        {
            members += (members.empty() ? "\"" : ",\"") + key + "\":" + value;
        }
    }
    return members;
}
