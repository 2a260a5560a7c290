#pragma once

#include "CalibNames.h"

#include <cstdint>
#include <string>

// The calibration quality levels of one location, each a CalibDataOrigin (-1 before any data): of the
// marks (MR), of the housing-closed marks (HC) and of the estimate of the robot's coordinate
// parameters (RCPE). A plain value.
struct CQL
{
    // Whether MR and HC reach the required levels; RCPE is not compared.
    bool meets(int32_t requiredMR, int32_t requiredHC) const { return CQLMR >= requiredMR && CQLHC >= requiredHC; }
    // "CQLMR=<n>(<origin>),CQLHC=<n>(<origin>),CQLRCPE=<n>(<origin>)".
    std::string toString() const;
    bool operator==(const CQL&) const = default;

    int32_t CQLMR = CDO_NONE;
    int32_t CQLHC = CDO_NONE;
    int32_t CQLRCPE = CDO_NONE;
};
