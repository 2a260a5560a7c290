/*
 * Checks that a CoreBase starts the processes added to it and, on killProcesses, ends and deletes
 * them one at a time in reverse order. The processes write their thread end and destruction to the
 * shared CoreLog, which the test takes and compares.
 */
#include "CoreBase.h"
#include "CoreTestSupport.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
// A process that logs the end of its thread and its destruction.
class EndingProcess : public AppProcess
{
public:
    explicit EndingProcess(const char* name) : AppProcess(name, 20, 8000, 0) { ++alive; }
    ~EndingProcess() override
    {
        --alive;
        CoreLog::Add("~" + GetName());
    }
    void sigHandler(SigBase* signal) override { handleSystemSignal(signal); }
    void onThreadStart() override
    {
        // The flag is set after the base class has done its start, so a test that sees it knows
        // that the thread is running.
        AppProcess::onThreadStart();
        started = true;
    }
    void onThreadEnd() override
    {
        CoreLog::Add("end " + GetName());
        AppProcess::onThreadEnd();
    }

    std::atomic<bool> started{false};
    static std::atomic<int> alive;
};
std::atomic<int> EndingProcess::alive{0};

class PlainCore : public CoreBase
{
public:
    using CoreBase::CoreBase;
    void init(InitSignal*) override {}
    void deinit(DeInitSignal*) override {}
};
}  // namespace

TEST(CoreBaseTest, StartsItsProcessesAndEndsThemLastStartedFirst)
{
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("CoreBaseTestBlock", 0, "", true);
    CoreLog::Take();
    RunAsProcess(
        [] {
            PlainCore core("TestCore");
            EXPECT_EQ(&core.getConfiguration(), CoreConfiguration::Current());
            EXPECT_EQ("TestCore", core.getConfiguration().GetName());
            // Plain pointers, because the core takes over the processes and killProcesses deletes
            // them, as the "~" entries show.
            auto* first = new EndingProcess("First");
            auto* second = new EndingProcess("Second");
            core.addProcess(first);
            core.addProcess(second);
            // Both threads must have started before the kill, so that each has an end to log.
            EXPECT_TRUE(WaitUntil([&] { return first->started && second->started; }));
            core.killProcesses();
            EXPECT_EQ((std::vector<std::string>{"end Second", "~Second", "end First", "~First"}), CoreLog::Take());
            // The list is empty now: a second call ends nothing.
            core.killProcesses();
            EXPECT_TRUE(CoreLog::Take().empty());
        },
        block);
    // Counts constructions against destructions, so a process left behind would show here as 1 or
    // 2.
    EXPECT_EQ(0, EndingProcess::alive);
    RunAsProcess([] { EXPECT_FALSE(CoreConfiguration::Exists()); }, block);
    EXPECT_TRUE(panics.Texts().empty());
    OSUtil::KillBlock(block);
}
