#pragma once

#include "ODF_LocationAddress.h"

#include <cstdint>
#include <string>

// The move cookie of a transport job: the location the robot is sent to (when there is one), a user
// message and a number that the requester chose. The transport keeps the cookie of the position it last
// reached. A plain value; copies belong to the thread that holds them.
class CTALP
{
public:
    CTALP() = default;
    CTALP(const std::string& userMessage, int32_t userParameter) : UM(userMessage), UP1(userParameter) {}
    CTALP(const ODF_LocationAddress& location, const std::string& userMessage, int32_t userParameter)
        : TRURCvalid(true), TRURC(location), UM(userMessage), UP1(userParameter)
    {
    }

    // "TRURC=(<address>)," when the address is valid, then "UM='<message>',UP1=<number>".
    std::string toString() const;

    bool TRURCvalid = false;
    ODF_LocationAddress TRURC;
    std::string UM;
    int32_t UP1 = 0;
};
