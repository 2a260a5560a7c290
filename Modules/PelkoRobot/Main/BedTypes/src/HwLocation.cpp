/*
 * Converts between indices 1 to 6 and drawer and container: 3 is drawer 2, container 1, and (2 -
 * 1) * 2 + 1 gives 3 again.
 */
#include "HwLocation.h"

int32_t drawerOfIndex(int32_t index)
{
    return index >= 1 && index <= 6 ? (index + 1) / 2 : -1;
}

int32_t containerOfIndex(int32_t index)
{
    return index >= 1 && index <= 6 ? 2 - index % 2 : -1;
}

int32_t indexOf(int32_t drawer, int32_t container)
{
    if (drawer < 1 || drawer > 3 || container < 1 || container > 2)
    {
        return HwLocation::NO_INDEX;
    }
    return (drawer - 1) * 2 + container;
}
