#pragma once

#include <cstdint>
#include <string>

// One job of a list request: which producer makes which listing with which arguments. A plain value.
struct ListJob
{
    // The listing id of every job made from a declared keyword.
    static constexpr int32_t DECLARED_LISTING = 27;

    int32_t producer = 0;
    std::string keyword;
    int32_t listingId = 0;
    std::string arguments;
    int32_t reserved = 0;

    ListJob() = default;
    // A job of a declared keyword.
    ListJob(int32_t producer, const std::string& keyword, const std::string& arguments)
        : producer(producer), keyword(keyword), listingId(DECLARED_LISTING), arguments(arguments)
    {
    }
    // A job of a built-in listing.
    ListJob(int32_t producer, int32_t listingId, const std::string& arguments)
        : producer(producer), listingId(listingId), arguments(arguments)
    {
    }
};
