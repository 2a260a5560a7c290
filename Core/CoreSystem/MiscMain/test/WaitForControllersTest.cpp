#include "MiscMainTestSupport.h"

#include "AbortSignal.h"
#include "CuEventSignal.h"

namespace
{
using Sent = std::vector<std::string>;

// "WCTR" from the controller with completion sync 11, on a module core where another controller has
// declared itself not ready. The wait's 100 ms ticks are the test's.
class WaitForControllersTest : public MiscMainTest
{
protected:
    void SetUp() override
    {
        StartCore(4);
        EXPECT_EQ("RA 0 CRDY 0", Ask("CRDY 0", OTHER_CONTROLLER));
    }

    // Starts the wait with that time-out; answers the command's acknowledge.
    int32_t Wait(const char* timeout) { return Run(Parsed(std::string("WCTR ") + timeout, 11)); }
    WaitFProcess& Process() { return *miscMain->getWaitProcess(); }
    Sent Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Process().tick();
        return outputs.Take();
    }
    bool Completed() { return syncSinkProcess.WaitForCount(1); }
};

TEST_F(WaitForControllersTest, TheWaitEndsWhenTheLastNotReadyControllerBecomesReady)
{
    EXPECT_EQ(1, Wait("5"));
    EXPECT_EQ(Sent(), Ticks(5));
    EXPECT_EQ(Sent({"T247"}), Ticks(1)) << "the wait has lasted 600 ms";
    EXPECT_EQ(0u, Completions());
    EXPECT_EQ("RA 0 CRDY 1", Ask("CRDY 1", OTHER_CONTROLLER));
    EXPECT_EQ(Sent({"T246"}), Ticks(1));
    EXPECT_TRUE(Completed());
    EXPECT_FALSE(Process().isArmed());
}

TEST_F(WaitForControllersTest, TheWaitEndsWhenTheLastNotReadyControllerClosesItsUnit)
{
    EXPECT_EQ(1, Wait("5"));
    EXPECT_EQ(Sent(), Ticks(2));
    ToMiscMain(new CuEventSignal(OTHER_CONTROLLER));
    EXPECT_EQ(Sent({"T246"}), Ticks(1)) << "no pending trigger before 600 ms";
    EXPECT_TRUE(Completed());
}

TEST_F(WaitForControllersTest, AControllerThatBecomesNotReadyDuringTheWaitIsNotWaitedFor)
{
    EXPECT_EQ(1, Wait("5"));
    EXPECT_EQ("RA 0 CRDY 0", Ask("CRDY 0", CONTROLLER));
    EXPECT_EQ("RA 0 CRDY 1", Ask("CRDY 1", OTHER_CONTROLLER));
    EXPECT_EQ(Sent({"T246"}), Ticks(1));
    EXPECT_EQ("RA 0 ACT:CRDY 0", Ask("ACT:CRDY?"));
}

TEST_F(WaitForControllersTest, TheTimeOutInTenthsEndsTheWaitWithError72)
{
    EXPECT_EQ(1, Wait("0.3"));
    EXPECT_EQ(Sent(), Ticks(2));
    EXPECT_EQ("RA 0 ACT:WCTR 0.10", Ask("ACT:WCTR?"));
    EXPECT_EQ(Sent({"E72:0", "T1", "T246"}), Ticks(1));
    EXPECT_TRUE(Completed());
    EXPECT_EQ("RA 0 ACT:WCTR 0.00", Ask("ACT:WCTR?"));
}

TEST_F(WaitForControllersTest, DuringAnAbortTheWaitIsAcknowledgedAtOnceAndAnAbortCancelsARunningWait)
{
    ToMiscMain(new AbortBegin());
    EXPECT_EQ(1, Wait("5"));
    EXPECT_FALSE(Process().isArmed());
    ToMiscMain(new AbortEnd());
    EXPECT_EQ(1, Wait("5"));
    EXPECT_TRUE(Process().isArmed());
    ToMiscMain(new AbortBegin());
    EXPECT_FALSE(Process().isArmed());
    EXPECT_EQ(Sent({"T246"}), outputs.Take());
    EXPECT_TRUE(Completed());
}

TEST_F(WaitForControllersTest, StopEndsTheWait)
{
    EXPECT_EQ(1, Wait("5"));
    EXPECT_EQ("RA 0 STOP:WCTR", Ask("STOP:WCTR"));
    EXPECT_EQ(Sent({"T246"}), outputs.Take());
    EXPECT_TRUE(Completed());
}

TEST_F(WaitForControllersTest, TheEventControllerStartsAWaitWithoutTimeOutOnTheSnapshotOfItsEvent)
{
    ToMiscMain(new EventSignal('I', 23, 0, 0, false));
    ToMiscMain(new EventSignal('I', 6, 0, 0, false));
    EXPECT_TRUE(Process().isArmed());
    EXPECT_EQ(Sent({"T247"}), Ticks(600));
    EXPECT_EQ("RA 0 CRDY 1", Ask("CRDY 1", OTHER_CONTROLLER));
    EXPECT_EQ(Sent({"T246"}), Ticks(1));
    EXPECT_EQ(0u, Completions()) << "no command to complete";
}
}  // namespace
