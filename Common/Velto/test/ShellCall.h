#pragma once

#include <cstring>
#include <string>

#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

// Runs a registered shell function as the shell's "call" does: the function whose usage text begins
// with the command's name, its arguments read from the text after "(" with the separators " (),".
// Answers the function's result, or -1 when no function has that name.
inline int CallShellFunction(const std::string& command)
{
    const size_t open = command.find('(');
    const std::string name = command.substr(0, open);
    for (TraceFunction* function : TraceRegistry::instance().getFunctions())
    {
        const char* usage = function->getUsage();
        if (std::strncmp(usage, name.c_str(), name.size()) != 0 || usage[name.size()] != '(')
            continue;
        StringTokenizer arguments(open == std::string::npos ? std::string() : command.substr(open), " (),");
        return function->call(arguments);
    }
    return -1;
}
