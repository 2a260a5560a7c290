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
// ran no command of that name. Forced marker lines just before and after the command set its lines apart
// from those of earlier commands that are still on their way; the call returns once all have come.
inline int CallShell(TraceTestBlock& block, const std::string& name, const std::string& parameters)
{
    static std::atomic<int> calls{0};
    const std::string marker = "shell call " + std::to_string(++calls) + ": " + name;
    const std::string done = marker + " done";
    block.Run([&] {
        TRACE_FORCE_STREAM(marker);
        TraceServer::ExecuteCommand("call " + name + "(" + parameters + ")");
        TRACE_FORCE_STREAM(done);
    });
    std::vector<std::string> lines;
    const bool closed = WaitUntil([&] {
        lines = block.Lines();
        return std::find(lines.begin(), lines.end(), done) != lines.end();
    });
    EXPECT_TRUE(closed) << "the shell did not end the call of " << name << "(" << parameters << ")";
    const std::string usage = " '" + name + "(";
    const auto end = std::find(lines.begin(), lines.end(), done);
    for (auto line = std::find(lines.begin(), end, marker); line != end; ++line)
    {
        if (line->starts_with("Successfully executed" + usage))
            return TraceFunction::SUCCESS;
        if (line->starts_with("Parameter error when executing" + usage))
            return TraceFunction::PARAMETER_ERROR;
    }
    return -1;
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
