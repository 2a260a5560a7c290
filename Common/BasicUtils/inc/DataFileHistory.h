#pragma once

#include <cstdint>
#include <string>

// One change-history entry of a data-file header.
struct DataFileHistory
{
    // An entry of now (the calendar clock of the OS layer).
    DataFileHistory(const std::string& user, const std::string& text);
    DataFileHistory(uint32_t time, const std::string& user, const std::string& text);

    uint32_t time;     // calendar seconds
    std::string user;
    std::string text;
};
