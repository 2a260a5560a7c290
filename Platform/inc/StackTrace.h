#pragma once

#include <string>
#include <vector>

// The call stack of the calling thread. Any thread may call it.
class StackTrace
{
public:
    struct Frame
    {
        void* address;
        std::string symbol; // demangled name; empty when the address has no symbol
    };

    // Up to maxFrames return addresses, innermost (the caller of Capture) first.
    static std::vector<Frame> Capture(int maxFrames);
};
