#pragma once

#include <string>

#include <unistd.h>

// A loopback address of the test program's own for the servers of one test: 127.<two bytes of the
// program's pid>.<last>. Tests of one program tell theirs apart by last; test programs running at the
// same time (two build trees, say) get different addresses and never take each other's ports.
inline std::string TestAddress(unsigned last)
{
    const unsigned pid = static_cast<unsigned>(::getpid());
    return "127." + std::to_string((pid >> 8) & 0xFF) + "." + std::to_string(pid & 0xFF) + "." +
           std::to_string(last & 0xFF);
}
