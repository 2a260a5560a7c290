#include "ElementStepTable.h"

int32_t findElementStep(std::span<const ElementStep> rows, int32_t state, int32_t subState, int32_t otherwise)
{
    for (const ElementStep& row : rows)
        if (row.state == state && (row.subState == ElementStep::ANY_SUB_STATE || row.subState == subState))
            return row.step;
    return otherwise;
}
