#pragma once

#include "DataFileHistory.h"

#include <cstdint>
#include <string>
#include <vector>

// The header element of a data file: version, comment, key and change history (oldest first). A value:
// each object is used by one thread at a time.
struct DataFileHeader
{
    int32_t version = 0;
    std::string comment;
    std::string key;
    std::vector<DataFileHistory> history;
};
