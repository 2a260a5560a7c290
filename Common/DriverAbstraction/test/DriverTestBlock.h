#pragma once

#include "TraceForced.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// A test fixture with a block of its own whose trace lines are collected. Driver processes made by a
// body run in the block belong to the block too, so their lines are collected as well.
class DriverTestBlock : public ::testing::Test
{
protected:
    // Runs body in a process of the test block and waits for it.
    void InBlock(const std::function<void()>& body) { block.Run(body); }

    // Switches a trace scope on (stream, level 1) for the test block; the echoes of the commands are
    // dropped.
    void TraceOn(const char* scope)
    {
        InBlock([scope] {
            TraceServer::ExecuteCommand(std::string("set ") + scope + " stream");
            TraceServer::ExecuteCommand(std::string("set ") + scope + " level 1");
        });
        Lines();
    }

    // Every trace line of the block written so far, once a marker written after them has arrived; the
    // collected lines are cleared.
    std::vector<std::string> Lines()
    {
        const std::string marker = "driver test lines end";
        InBlock([&] { TRACE_FORCE_STREAM(marker); });
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = block.Lines();
            return std::find(lines.begin(), lines.end(), marker) != lines.end();
        }));
        std::vector<std::string> lines = block.Lines();
        lines.erase(std::find(lines.begin(), lines.end(), marker), lines.end());
        block.output.Clear();
        return lines;
    }

    TraceServerFixture server;
    TraceTestBlock block{"DriverTestBlock"};
};
