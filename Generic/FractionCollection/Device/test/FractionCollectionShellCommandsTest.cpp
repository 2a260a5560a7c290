/*
 * Runs shell commands the way a shell would: each is looked up in the trace registry by its usage
 * text and called from a process inside a chosen block. The forced trace lines it prints go
 * through a global receiver into one shared list, which the test compares with the expected
 * answer. The command finds its collection process by block, so the same command answers
 * differently in another block.
 */
#include "ControllerBlock.h"
#include "FractionCollectionProcess.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Collect runs on the calling process while the test reads on its own thread, so each access to
// the lines takes this lock.
std::mutex& LinesLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& Lines()
{
    static std::vector<std::string> lines;
    return lines;
}

void Collect(const char*, int, const std::string& text)
{
    std::lock_guard<std::mutex> guard(LinesLock());
    Lines().push_back(text);
}

// The forced lines of the shell function with that usage text, run in a process of the block.
std::vector<std::string> Call(int32_t block, const std::string& usage)
{
    const TraceFunction* function = nullptr;
    for (const TraceFunction* each : TraceRegistry::instance().getFunctions())
        if (each->getUsage() == usage)
            function = each;
    EXPECT_NE(nullptr, function) << usage;
    // ASSERT cannot be used in a function that returns a value, so the missing function is
    // reported above and left here.
    if (function == nullptr)
        return {};
    {
        // The inner scope releases the lock before the command runs; Collect needs it for each
        // line.
        std::lock_guard<std::mutex> guard(LinesLock());
        Lines().clear();
    }
    SetTraceForcedReceiver(&Collect);
    FunctionProcess shell(
        "CmdHandler",
        [&] {
            StringTokenizer arguments("");
            EXPECT_EQ(TraceFunction::SUCCESS, function->call(arguments));
        },
        block);
    // The process uses local variables by reference and writes through the receiver, so it must be
    // finished before either goes away.
    EXPECT_TRUE(WaitUntil([&] { return shell.Finished(); }));
    SetTraceForcedReceiver(nullptr);
    std::lock_guard<std::mutex> guard(LinesLock());
    return Lines();
}

TEST(FractionCollectionShellCommandsTest, TheCommandsAskTheirBlocksProcessAndSayWhenThereIsNoneOrNoAnswer)
{
    std::unique_ptr<FractionCollectionProcess> process;
    ControllerBlock block("FractionShellBlock", [&](InitSignal&) {
        // Created inside the block's start function, so that the process belongs to this block and
        // its commands can find it.
        process = std::make_unique<FractionCollectionProcess>();
        process->Start();
    });
    const int32_t other = OSUtil::CreateBlock("FractionShellOther", 0, "", true);
    EXPECT_EQ(std::vector<std::string>{"  --> no FractionCollectionProcess within this block!"},
              Call(other, "FracCol_TriggerList()"));
    const std::vector<std::string> answered = Call(block.id(), "FracCol_TriggerList()");
    ASSERT_EQ(1u, answered.size());
    EXPECT_NE(std::string::npos, answered[0].find("FractionTriggerMap( ExecuteTriggers ): is empty!")) << answered[0];

    // A process that does not come to answer: the command says so and leaves the device alone.
    process->Stop();
    EXPECT_EQ(std::vector<std::string>{"  --> FractionCollectionProcess did not answer within 2000 ms"},
              Call(block.id(), "FracCol_Cluster()"));
    // After a restart commands are answered again, which shows that the timeout left nothing
    // broken.
    process->Start();
    EXPECT_EQ(1u, Call(block.id(), "FracCol_DeadVolumes()").size());
    block.run([&] { process.reset(); });
    OSUtil::KillBlock(other);
}
}  // namespace
