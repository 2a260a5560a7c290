#pragma once

#include <cstdint>

// A calendar clock device of the board: it is initialised once and answers the time in seconds since
// 1970. Any process may call it.
class ClockInterface
{
public:
    virtual void Init() = 0;
    virtual int64_t GetTime() = 0;
    virtual ~ClockInterface() = default;
};
