#pragma once

#include <cstddef>

// The debugger output of this host: the process's standard error. Any thread may call it.
class DebugOutput
{
public:
    // Writes the bytes in one piece; concurrent writers are serialised, so pieces never mix.
    // False when the output refused the text.
    static bool Write(const char* text, size_t length);
};
