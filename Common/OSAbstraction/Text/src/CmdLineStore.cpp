// The program-wide stored command line.

#include "CmdLineParams.h"

#include <mutex>

namespace
{
struct StoredCommandLine
{
    std::mutex mutex;
    std::string text;
};

// Made on first use, so that it is empty and usable before main.
StoredCommandLine& stored()
{
    static StoredCommandLine commandLine;
    return commandLine;
}
}  // namespace

extern "C" void SetCmdLineParams(const char* text)
{
    StoredCommandLine& commandLine = stored();
    std::lock_guard<std::mutex> guard(commandLine.mutex);
    commandLine.text = text != nullptr ? text : "";
}

std::string GetCmdLineParams()
{
    StoredCommandLine& commandLine = stored();
    std::lock_guard<std::mutex> guard(commandLine.mutex);
    return commandLine.text;
}

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int index = 0; index < argc && argv != nullptr; ++index)
    {
        if (index > 0)
            line += ' ';
        line += argv[index] != nullptr ? argv[index] : "";
    }
    return line;
}
