#include "EventControllerInstance.h"
#include "UserConds.h"
#include "ParameterHandlerTestSupport.h"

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
}  // namespace
