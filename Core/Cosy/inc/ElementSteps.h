#pragma once

#include <cstdint>
#include <span>

// One row of an element kind's step table: in (state, sub-state) its execute takes `step`, a value of
// the kind's own step enumeration. ANY matches every state or sub-state.
struct ElementStep
{
    static constexpr int32_t ANY = -1;

    int32_t state;
    int32_t subState;
    int32_t step;
};

// The step of the first row that matches; fallback when none does.
inline int32_t findStep(std::span<const ElementStep> rows, int32_t state, int32_t subState, int32_t fallback)
{
    for (const ElementStep& row : rows)
        if ((row.state == ElementStep::ANY || row.state == state) &&
            (row.subState == ElementStep::ANY || row.subState == subState))
            return row.step;
    return fallback;
}
