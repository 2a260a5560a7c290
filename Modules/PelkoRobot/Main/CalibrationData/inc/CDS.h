#pragma once

#include "CQL.h"
#include "RCPE.h"
#include "RCSDDB.h"

#include <array>
#include <string>

// The calibration data set of a domain: the levels of the data in use, and per origin (0 to 3) whether
// data is present, the store's record and the estimate of the robot's parameters from it, with the
// resulting estimate. A plain value.
struct CDS
{
    static constexpr int32_t ORIGIN_COUNT = 4;

    // Sets every level to 3 ("Present") and CQLA to 3, whatever the data; the arguments are the
    // calibration device's and are not used.
    void evaluate(int32_t, int32_t, int32_t);

    // "<prefix>CDS: CQLA=..,<levels>", per present origin its counts and estimate ("<prefix>__"), then the
    // resulting estimate ("<prefix>_").
    std::string toString(const std::string& prefix) const;

    CQL cql;
    double CQLA = 0.0;
    std::array<bool, ORIGIN_COUNT> present{};
    std::array<RCSDDB, ORIGIN_COUNT> records;
    std::array<RCPE, ORIGIN_COUNT> estimates;
    RCPE result;
};
