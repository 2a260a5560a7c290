#pragma once

#include <cstdint>
#include <string_view>

// Whether a debugger is attached to the program, and its breakpoint stop. Any thread may call it.
class DebuggerDetection
{
public:
    // A tracer is attached: the TracerPid field of /proc/self/status is not 0.
    static bool IsDebuggerPresent();

    // The TracerPid value of a /proc/<pid>/status text; -1 when the field is missing or is not a
    // decimal number in 0 to 2147483647.
    static int32_t TracerPidOf(std::string_view statusText);

    // Raises the breakpoint trap when a debugger is attached; does nothing otherwise (without a
    // debugger the trap would end the program).
    static void BreakIfDebuggerPresent();
};
