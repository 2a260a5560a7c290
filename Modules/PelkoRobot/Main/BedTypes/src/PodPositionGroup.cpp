/*
 * Looks up a position by zero-based index, giving -1 outside the list.
 */
#include "PodPositionGroup.h"

#include <cstddef>

int32_t PodPositionGroup::auxPosition(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= auxpos.size())
        return -1;
    return auxpos[static_cast<size_t>(index)];
}
