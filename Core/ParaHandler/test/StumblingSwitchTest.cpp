#include "InitSignal.h"
#include "MoccaTestSupport.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "RunTimerNotificationSignal.h"
#include "SignalType.h"
#include "StumblingSignals.h"
#include "StumblingSwitch.h"
#include "TimePatternSig.h"
#include "WaitUntil.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t INFINITE = TimePatternSig::INFINITE;

// Tells a peer to run its next action.
class ActionSig : public SigBase
{
    TYPED_OBJECT(ActionSig)
};

TYPED_OBJECT_DEFINE(ActionSig, SigBase, SignalType::KIND_SIGNAL, "StumblingTestAction")

// A peer of the switch (the time table, the run timer or a volume source): it records what it is
// given as "block t", "goal t" or the class name, and runs the test's actions on its own thread, so that
// what it sends carries it as sender.
class Peer : public AppProcess
{
public:
    explicit Peer(const char* name) : AppProcess(name, 20, 8000, 0) {}
    ~Peer() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        if (signalCast<InitSignal>(signal) != nullptr || signalCast<DeInitSignal>(signal) != nullptr)
        {
            handleSystemSignal(signal);
            return;
        }
        std::string line = signal->getType().getName();
        if (auto* block = signalCast<StumblingBlockSig>(signal))
            line = "block " + std::to_string(block->getTime());
        else if (auto* goal = signalCast<StumblingGoalSig>(signal))
            line = "goal " + (goal->isInfinite() ? std::string("INFINITE") : std::to_string(goal->getTime()));
        else if (signalCast<ActionSig>(signal) != nullptr)
            line.clear();
        if (!line.empty())
        {
            std::lock_guard<std::mutex> guard(mutex);
            received.push_back(line);
        }
        signal->free();
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (!actions.empty() && line.empty())
            {
                action = std::move(actions.front());
                actions.pop_front();
            }
        }
        if (action)
            action();
    }

    // Runs action on the peer's thread, after everything sent to it before.
    void Do(std::function<void()> action)
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            actions.push_back(std::move(action));
        }
        OSUtil::Send(new ActionSig(), GetPid());
    }
    std::vector<std::string> Received()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return received;
    }
    bool WaitFor(const std::vector<std::string>& expected)
    {
        return WaitUntil([&] { return Received() == expected; });
    }

private:
    std::mutex mutex;
    std::vector<std::string> received;
    std::deque<std::function<void()>> actions;
};

class StumblingSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        block = OSUtil::CreateBlock("StumblingTestBlock", 0, "", true);
        diag.reset();  // the block has one diagnosis process at a time
        diag = std::make_unique<DiagTestReceiver>(block);
        RunInBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            timeTable = std::make_unique<Peer>("TimeTable");
            runTimer = std::make_unique<Peer>("RunTimer");
            volume = std::make_unique<Peer>("VolumeSource");
            stumbling = std::make_unique<StumblingSwitch>();
            AppProcess::SetInitSignal(nullptr);
            for (AppProcess* process :
                 std::initializer_list<AppProcess*>{timeTable.get(), runTimer.get(), volume.get(), stumbling.get()})
                process->Start();
            for (int32_t phase = 1; phase <= 2; ++phase)
                runInitPhase(phase, initSignal);
        });
        EXPECT_TRUE(runTimer->WaitFor({"RunTimerRegisterSignal"}));
    }
    void TearDown() override
    {
        stumbling.reset();
        volume.reset();
        runTimer.reset();
        timeTable.reset();
        initSignal->free();
        OSUtil::KillBlock(block);
    }

    void Block(uint32_t time)
    {
        timeTable->Do([this, time] { OSUtil::Send(new StumblingBlockSig(time), stumbling->GetPid()); });
    }
    void Reach(Peer& source, uint32_t time)
    {
        source.Do([this, time] { OSUtil::Send(new StumblingGoalSig(time), stumbling->GetPid()); });
    }
    void Switch(int32_t mode)
    {
        volume->Do([this, mode] { OSUtil::Send(new StumblingVolumeSig(mode), stumbling->GetPid()); });
    }
    std::vector<std::string> GoalRows() { return diag->entries("STBH"); }

    int32_t block = 0;
    std::unique_ptr<DiagTestReceiver> diag;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Peer> timeTable;
    std::unique_ptr<Peer> runTimer;
    std::unique_ptr<Peer> volume;
    std::unique_ptr<StumblingSwitch> stumbling;
};

TEST_F(StumblingSwitchTest, ABlockBecomesAGoalAndComesBackWithTheTimeReached)
{
    Block(500);
    EXPECT_TRUE(runTimer->WaitFor({"RunTimerRegisterSignal", "goal 500"}));
    Block(700);  // replaces the first block: only this one comes back
    EXPECT_TRUE(runTimer->WaitFor({"RunTimerRegisterSignal", "goal 500", "goal 700"}));
    Reach(*runTimer, 700);
    EXPECT_TRUE(timeTable->WaitFor({"block 700"}));
    Reach(*runTimer, 900);  // nothing pending: dropped
    EXPECT_TRUE(WaitUntil([&] { return GoalRows().size() == 4; }));
    EXPECT_EQ((std::vector<std::string>{"0, 0, 500", "0, 0, 700", "1, 0, 700", "1, 0, 900"}), GoalRows());
    EXPECT_EQ((std::vector<std::string>{"block 700"}), timeTable->Received());
}

TEST_F(StumblingSwitchTest, AVolumeSourceTakesThePendingGoalOverAndGivesItBack)
{
    Block(300);
    EXPECT_TRUE(runTimer->WaitFor({"RunTimerRegisterSignal", "goal 300"}));
    Switch(StumblingVolumeSig::MODE_VOLUME);
    EXPECT_TRUE(volume->WaitFor({"goal 300"}));
    EXPECT_TRUE(runTimer->WaitFor({"RunTimerRegisterSignal", "goal 300", "goal INFINITE"}));
    Block(400);
    EXPECT_TRUE(volume->WaitFor({"goal 300", "goal 400"}));
    Switch(0);
    EXPECT_TRUE(volume->WaitFor({"goal 300", "goal 400", "goal INFINITE"}));
    EXPECT_TRUE(runTimer->WaitFor({"RunTimerRegisterSignal", "goal 300", "goal INFINITE", "goal 400"}));
    Reach(*runTimer, 450);
    EXPECT_TRUE(timeTable->WaitFor({"block 450"}));
    EXPECT_EQ((std::vector<std::string>{"1", "0"}), diag->entries("STGH"));
}

TEST_F(StumblingSwitchTest, RunNotificationsGoOnToTheTimeTableAndTimesAboveInfiniteAreClamped)
{
    runTimer->Do([this] {
        OSUtil::Send(new RunTimerRunStartSignal(0, 0, 1, 1, 1, 1, 1, 1, false), stumbling->GetPid());
        OSUtil::Send(new RunTimerRunStopSignal(0, 0, 1, 1, 1, 1, 1, 1), stumbling->GetPid());
    });
    EXPECT_TRUE(timeTable->WaitFor({"RunTimerRunStartSignal", "RunTimerRunStopSignal"}));
    EXPECT_EQ(INFINITE, StumblingBlockSig(0xFFFFFFFFu).getTime());
    EXPECT_TRUE(StumblingGoalSig(INFINITE).isInfinite());
    EXPECT_FALSE(StumblingGoalSig(INFINITE - 100).isInfinite());
}
}  // namespace
