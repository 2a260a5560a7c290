#pragma once

#include "TraceForced.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// A test fixture with a block of its own whose trace lines are collected.
class CoreTestBlock : public ::testing::Test
{
protected:
    // Runs body in a process of the test block and waits for it.
    void InBlock(const std::function<void()>& body) { block.Run(body); }

    // Switches a trace scope on (stream, levels 1 and 2) for the test block.
    void TraceOn(const char* scope)
    {
        block.Run([scope] {
            TraceServer::ExecuteCommand(std::string("set ") + scope + " stream");
            TraceServer::ExecuteCommand(std::string("set ") + scope + " level 2");
        });
    }

    // Every trace line of the block that begins with prefix, once a marker written after them has
    // arrived; the collected lines are cleared.
    std::vector<std::string> Lines(const std::string& prefix)
    {
        block.Run([] { TRACE_FORCE_STREAM("test lines end"); });
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = block.Lines();
            return std::find(lines.begin(), lines.end(), "test lines end") != lines.end();
        }));
        std::vector<std::string> selected;
        for (const std::string& line : block.Lines())
        {
            if (line.rfind(prefix, 0) == 0)
                selected.push_back(line);
        }
        block.output.Clear();
        return selected;
    }

    // Waits until a trace line equal to line has arrived.
    bool WaitForLine(const std::string& line)
    {
        return WaitUntil([&] {
            const std::vector<std::string> lines = block.Lines();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        });
    }

    TraceServerFixture server;
    TraceTestBlock block{"CoreTestBlock"};
};

// "0x" and the pid in hexadecimal digits.
inline std::string HexOf(int32_t pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<uint32_t>(pid));
    return text;
}
