#pragma once

#include <cstdint>

// One edge point of a reference-mark scan, on the circle setId (1 or 0). Flag and index are the
// caller's and not used by the fit. A plain value.
struct ReferenceMarkPoint
{
    int32_t flag = 1;
    int32_t index = 0;
    int32_t setId = 0;
    double x = 0.0;
    double y = 0.0;
};
