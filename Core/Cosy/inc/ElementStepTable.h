#pragma once

#include <cstdint>
#include <span>

// One row of an element kind's step table: the step the kind takes in a state and sub-state. A kind
// writes its rows as data; where no row matches, the kind's own error exit applies.
struct ElementStep
{
    // A sub-state that matches every sub-state of the row's state.
    static constexpr int32_t ANY_SUB_STATE = -1;

    int32_t state;
    int32_t subState;
    int32_t step;
};

// The step of the first row that matches the state and sub-state; otherwise (the error exit) when none
// does.
int32_t findElementStep(std::span<const ElementStep> rows, int32_t state, int32_t subState, int32_t otherwise);
