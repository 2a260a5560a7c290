#pragma once

#include <cstdint>
#include <string>

// One change-history entry of a data-file header. A value: each object is used by one thread at a time.
struct DataFileHistory
{
    // An entry of now (the calendar clock of the OS layer).
    DataFileHistory(const std::string& user, const std::string& text);
    DataFileHistory(uint32_t time, const std::string& user, const std::string& text);

    uint32_t time;     // calendar seconds
    std::string user;
    std::string text;
};
