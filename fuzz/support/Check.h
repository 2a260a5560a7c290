#pragma once

#include <cstdlib>

// Ends a fuzz target's run with a crash the fuzzer keeps when a property of the code under test fails.
inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}
