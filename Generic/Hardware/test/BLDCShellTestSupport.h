#pragma once

#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "TraceTestSupport.h"

#include <string>

// Calls the debug-shell command name with the parameters as the shell's "call" does, in the block:
// the answer code, -1 when no command has the name.
inline int CallShell(TraceTestBlock& block, const std::string& name, const std::string& parameters)
{
    int result = -1;
    block.Run([&] {
        for (TraceFunction* function : TraceRegistry::instance().getFunctions())
        {
            if (std::string(function->getUsage()).starts_with(name + "("))
            {
                StringTokenizer arguments("(" + parameters + ")", " (),");
                result = function->call(arguments);
            }
        }
    });
    return result;
}
