#pragma once

#include <vector>

// A plate the module defines itself: its name key and its definition text.
struct ODF_BuiltInPlate
{
    const char* namekey;
    const char* definition;
};

// The built-in plates, each of type "sbsplate" for the volume "default": two well plates and three vial
// plates of one grid each. Read-only; any thread may read them.
const std::vector<ODF_BuiltInPlate>& ODF_BuiltInPlates();
