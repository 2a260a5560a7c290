#pragma once

#include <cstdint>
#include <string>

// One listing keyword that a producer offers: requests for the keyword (or, for a front part, for any
// keyword that begins with it) become jobs for the producer. Owned by whoever holds it.
class ListDeclaration
{
public:
    ListDeclaration(int32_t producer, const std::string& keyword, bool frontPart)
        : producer(producer), keyword(keyword), frontPart(frontPart)
    {
    }
    virtual ~ListDeclaration() = default;

    int32_t producer;
    std::string keyword;  // upper case
    bool frontPart;
};
