#pragma once

#include "ForcedDebugRevision.h"
#include "TraceForced.h"
#include "TraceTestSupport.h"
#include "VersionInfo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The content of a host file, empty when it does not exist.
inline std::string HostFileText(const FileSystemTestRoot& root, const std::string& relative)
{
    std::ifstream file(root.Host(relative), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A block with a trace output and a root folder of its own; the forced debug revision is forgotten at
// the start and the end, as at a new start of the module.
class VersionTraceFixture
{
public:
    VersionTraceFixture() { ForcedDebugRevision::Forget(); }
    ~VersionTraceFixture() { ForcedDebugRevision::Forget(); }

    // The forced lines that body, run in a process of the block, wrote.
    std::vector<std::string> LinesOf(const std::function<void()>& body)
    {
        block.output.Clear();
        block.Run(body);
        block.Run([] { TRACE_FORCE_STREAM("end of lines"); });
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = block.Lines();
            return !lines.empty() && lines.back() == "end of lines";
        }));
        std::vector<std::string> lines = block.Lines();
        lines.pop_back();
        return lines;
    }

    const FileSystemTestRoot& Root() const { return server.root; }

    TraceServerFixture server;
    TraceTestBlock block{"VersionTestBlock"};
};
