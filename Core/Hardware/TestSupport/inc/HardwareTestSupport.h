#pragma once

#include "CoreConfiguration.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Runs body in a new process of block and waits until it has returned.
inline void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("HardwareTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
}

// A block with the configuration record of a core of one type. Made and dropped on the test's thread.
class TestCore
{
public:
    TestCore(const std::string& name, int32_t type) : block(OSUtil::CreateBlock(name.c_str(), 0, "", true))
    {
        Run([&] {
            configuration = std::make_unique<CoreConfiguration>(name);
            configuration->SetType(type);
        });
    }
    ~TestCore()
    {
        Run([&] { configuration.reset(); });
        OSUtil::KillBlock(block);
    }
    TestCore(const TestCore&) = delete;
    TestCore& operator=(const TestCore&) = delete;

    void Run(const std::function<void()>& body) const { RunInBlock(block, body); }

    const int32_t block;

private:
    std::unique_ptr<CoreConfiguration> configuration;
};
