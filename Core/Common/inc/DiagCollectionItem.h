#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One source of a collection: the name of a buffer of the block and how many of its newest lines to copy.
struct DiagCollectionItem
{
    std::string text;
    int32_t number = 0;

    bool operator==(const DiagCollectionItem&) const = default;
};

using DiagCollectionItems = std::vector<DiagCollectionItem>;
