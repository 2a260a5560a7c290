/*
 * Prints a location; drawer 1, container 2 gives (D: 1, C: 2).
 */
#include "DrawerContainerRef.h"

std::string DrawerContainerRef::toString() const
{
    return "(D: " + std::to_string(drawer) + ", C: " + std::to_string(container) + ")";
}
