#pragma once

#include <cstdint>
#include <vector>

// One position group of an injection-valve pod: the flow path's type and the indices into the pod's
// angles of its blocking, load, inject, depressurising and auxiliary positions. A plain value.
struct PodPositionGroup
{
    static constexpr int32_t ANALYTICAL = 1;
    static constexpr int32_t PREPARATIVE = 2;

    // The auxiliary position of that index; -1 when there is none.
    int32_t auxPosition(int32_t index) const;

    bool operator==(const PodPositionGroup&) const = default;

    int32_t type = 0;
    int32_t block = -1;
    int32_t load = -1;
    int32_t inject = -1;
    int32_t depress = -1;
    double depresstimeconst = 0.0;
    std::vector<int32_t> auxpos;
    double flowmax = 0.0;
};

// The injection valve's name of the record.
using InjectionValvePositionGroup = PodPositionGroup;
