#pragma once

#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

// Runs "call name(parameters)" in the block as the debug shell's console does, through the trace
// server's command path, and answers the code the shell's closing line reports: TraceFunction::SUCCESS
// for "Successfully executed", PARAMETER_ERROR for "Parameter error when executing", -1 when the shell
// ran no command of that name. A forced marker line just before the command sets its lines apart from
// those of earlier commands that are still on their way.
inline int CallShell(TraceTestBlock& block, const std::string& name, const std::string& parameters)
{
    static std::atomic<int> calls{0};
    const std::string marker = "shell call " + std::to_string(++calls) + ": " + name;
    block.Run([&] {
        TRACE_FORCE_STREAM(marker);
        TraceServer::ExecuteCommand("call " + name + "(" + parameters + ")");
    });
    const std::string usage = " '" + name + "(";
    int result = -1;
    const bool closed = WaitUntil([&] {
        const std::vector<std::string> lines = block.Lines();
        const auto start = std::find(lines.begin(), lines.end(), marker);
        for (auto line = start; line != lines.end(); ++line)
        {
            if (line->starts_with("Successfully executed" + usage))
                result = TraceFunction::SUCCESS;
            else if (line->starts_with("Parameter error when executing" + usage))
                result = TraceFunction::PARAMETER_ERROR;
            else if (!line->starts_with("Function not declared '"))
                continue;
            return true;
        }
        return false;
    });
    EXPECT_TRUE(closed) << "the shell did not close the call of " << name << "(" << parameters << ")";
    return result;
}

// The lines a command wrote, without the shell's echo line and its closing lines.
inline std::vector<std::string> ShellAnswer(std::vector<std::string> lines)
{
    if (!lines.empty())
        lines.erase(lines.begin());
    std::erase_if(lines, [](const std::string& line) {
        return line.starts_with("Successfully executed") || line.starts_with("Parameter error when executing") ||
               line.starts_with("TraceServer: received unknown command");
    });
    return lines;
}
