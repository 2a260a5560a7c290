#pragma once

#include <cstdint>
#include <string>

// A drawer and a container in it, as calibration jobs name a location. Cleared: 0 and 0. A plain value.
struct DrawerContainerRef
{
    DrawerContainerRef() = default;
    DrawerContainerRef(int32_t drawer, int32_t container) : drawer(drawer), container(container) {}

    void clear() { drawer = container = 0; }
    bool operator==(const DrawerContainerRef&) const = default;
    // "(D: <drawer>, C: <container>)".
    std::string toString() const;

    int32_t drawer = 0;
    int32_t container = 0;
};
