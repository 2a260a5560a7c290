#include "EventControllerInstance.h"
#include "UserConds.h"
#include "ParameterHandlerTestSupport.h"

#include <future>

namespace
{
using Strings = std::vector<std::string>;

// The handler's distributions under the event controller's rules.
class ParameterDistributionTest : public ParameterHandlerFixture
{
protected:
    void TearDown() override
    {
        // The controller ends before its conditions go.
        RunInBlock(block, [&] {
            controller.reset();
            UserConds::destroy();
        });
        ParameterHandlerFixture::TearDown();
    }
    void MakeController() override { controller = std::make_unique<EventControllerInstance>(true); }
    // The triggers the block's controller has handled, once it has handled everything sent to it before.
    std::vector<int32_t> Triggers()
    {
        RunInBlock(block, [] {
            uint32_t mask = 0;
            std::string names;
            EXPECT_TRUE(EventController::queryReachableStates("", -1, mask, names));
        });
        return controller->getController()->getTriggers();
    }
    size_t Received() { return owner->Received().size(); }
    // The owner answers what it holds.
    void Release() { RunInBlock(block, [&] { OSUtil::Send(new EventSignal(120, 0, 0, 0, false), owner->GetPid()); }); }

    // A distribution of the HOME parameters comes while a new "~TESTPAR1 7" is with the owner for its
    // verdict; the owner gives the verdict with the reply code. Returns what the owner then holds of
    // "~TESTPAR1": the set, and the distribution's copy sent once the verdict is in.
    Strings DistributionDuringAVerdict(int32_t replyCode)
    {
        EXPECT_TRUE(WaitUntil([&] { return Triggers().size() >= 3; }));
        owner->Clear();
        owner->hold = true;
        owner->replyCode = replyCode;
        auto set = std::async(std::launch::async, [&] { return Ask("~TESTPAR1 7"); });
        EXPECT_TRUE(WaitUntil([&] { return Received() >= 1; }));
        EXPECT_EQ("RA 00000 ~PARA:DIST \"home\"", Ask("~PARA:DIST \"home\""));
        EXPECT_TRUE(WaitUntil([&] { return Received() >= 2; }));
        Settle();
        EXPECT_EQ((Strings{"~TESTPAR1 7", "pattern ~TESTTT 1 x4"}), owner->Received())
            << "the copy of ~TESTPAR1 waits for the verdict";
        owner->hold = false;
        owner->replyCode = 0;
        Release();
        EXPECT_EQ(replyCode == 0 ? "RA 00000 ~TESTPAR1 7" : "RE 00" + std::to_string(replyCode) + " ~TESTPAR1 7",
                  set.get());
        EXPECT_TRUE(WaitUntil([&] { return Received() >= 3; }));
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<int32_t> triggers = Triggers();
            return std::count(triggers.begin(), triggers.end(), 49) == 2;
        })) << "the distribution ends once the owner has its copy";
        Strings held;
        for (const std::string& each : owner->Received())
            if (each.rfind("~TESTPAR1", 0) == 0)
                held.push_back(each);
        return held;
    }

    std::unique_ptr<EventControllerInstance> controller;
};

TEST_F(ParameterDistributionTest, TheStartDistributesEveryParameterOnceAndEndsWith49Then50)
{
    EXPECT_TRUE(WaitUntil([&] { return Triggers().size() >= 3; }));
    Settle();
    EXPECT_EQ((std::vector<int32_t>{47, 49, 50}), Triggers());
    EXPECT_EQ((Strings{"~TESTPAR1 3", "~TESTSYS 5", "pattern ~TESTTT 1 x4"}), owner->Received());
}

TEST_F(ParameterDistributionTest, RequestsDuringADistributionLeadToExactlyOneMore)
{
    EXPECT_TRUE(WaitUntil([&] { return Triggers().size() >= 3; }));
    owner->Clear();
    owner->hold = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("RA 00000 ~PARA:DIST \"home\"", Ask("~PARA:DIST \"home\""));
    EXPECT_TRUE(WaitUntil([&] { return Received() >= 2; }));
    Settle();
    EXPECT_EQ((Strings{"~TESTPAR1 3", "pattern ~TESTTT 1 x4"}), owner->Received()) << "HOME parameters only";

    Release();
    EXPECT_TRUE(WaitUntil([&] { return Received() >= 4; })) << "one more distribution";
    owner->hold = false;
    Release();
    EXPECT_TRUE(WaitUntil([&] { return Triggers().size() >= 8; }));
    Settle();
    EXPECT_EQ(4u, Received());
    EXPECT_EQ((std::vector<int32_t>{47, 49, 50, 48, 48, 48, 49, 49}), Triggers());
}

// Sent before the verdict, the distribution's older value would overwrite the value the owner had just taken.
TEST_F(ParameterDistributionTest, ADistributionDuringAVerdictSendsTheSetpointTheVerdictLeaves)
{
    EXPECT_EQ((Strings{"~TESTPAR1 7", "~TESTPAR1 7"}), DistributionDuringAVerdict(0)) << "accepted";
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1?"));
}

TEST_F(ParameterDistributionTest, ADistributionDuringARefusedValueSendsTheOldSetpoint)
{
    EXPECT_EQ((Strings{"~TESTPAR1 7", "~TESTPAR1 3"}), DistributionDuringAVerdict(521));
    EXPECT_EQ("RA 00000 ~TESTPAR1 3", Ask("~TESTPAR1?"));
}
}  // namespace
