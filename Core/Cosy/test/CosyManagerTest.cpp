/*
 * Checks how the sequencer manager treats starts and stops of lists that don't exist. The fixture
 * takes a block through its prepare phase and then makes the sequencer processes inside it,
 * without a parser, so the tests call Cosy directly from processes of that block. The outcome
 * shows in two places: the end signal sent to the starter, and the triggers and events the block
 * records.
 */
#include "ContextStrtListSignal.h"
#include "Cosy.h"
#include "CosyEndSignal.h"
#include "CosyManager.h"
#include "CosyProcesses.h"
#include "CosyTestSupport.h"
#include "EventController.h"
#include "FunctionProcess.h"
#include "OSUtilProcessInfo.h"
#include "SignalHandle.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
class CosyManagerTest : public ::testing::Test
{
protected:
    CosyManagerTest() : cosyBlock(std::make_unique<CosyBlock>("CosyTestBlock")), block(cosyBlock->id())
    {
        cosyBlock->runPhases(EventController::PHASE_PREPARE);
        RunInBlock(block, [&] { processes = std::make_unique<CosyProcesses>(); });
    }
    ~CosyManagerTest() override
    {
        RunInBlock(block, [&] { processes.reset(); });
    }

    // The result of the end notification of a start of selector; -1 when none comes.
    int32_t StartResult(const std::string& selector)
    {
        int32_t result = -1;
        RunInBlock(block, [&] {
            Cosy::startList(selector, 0, new CosyEndSignal(), 17);
            if (SignalHandle<CosyEndSignal> end = ReceiveSignal<CosyEndSignal>(WAIT_UNTIL_BOUND_MS))
                result = end->getResult();
        });
        return result;
    }

    // Declared first because the block number is read from it during construction, and because it
    // must outlive the processes that run in it.
    std::unique_ptr<CosyBlock> cosyBlock;
    const int32_t block;
    std::unique_ptr<CosyProcesses> processes;
};

TEST_F(CosyManagerTest, AStartOfAnUnknownListEndsWith901AndRaisesError301WithTheListNumber)
{
    int32_t manager = 0;
    RunInBlock(block, [&] { manager = Cosy::getManagerPid(); });
    EXPECT_EQ("Cosy", OSUtil::GetProcessName(manager));
    // The lookup goes by the caller's block, and this call comes from the test's own thread.
    EXPECT_EQ(0, Cosy::getManagerPid()) << "the test's block has no sequencer";

    EXPECT_EQ(CosyManager::REPLY_LIST_UNKNOWN, StartResult("-2"));
    EXPECT_EQ((Outputs{{1}, {"E301:-2"}}), cosyBlock->Sent());
    EXPECT_EQ(CosyManager::REPLY_LIST_UNKNOWN, StartResult("12"));
    // Nothing clears the record between the starts, so the second adds to the first: triggers 1, 1
    // and one event for each list.
    EXPECT_EQ((Outputs{{1, 1}, {"E301:-2", "E301:12"}}), cosyBlock->Sent());
}

TEST_F(CosyManagerTest, AStartWithoutNotificationAndAStopOfAnUnknownListAreTakenQuietly)
{
    RunInBlock(block, [&] {
        // The stop goes first, so that an event it raised would show up beside the start's single
        // "E301:-3".
        Cosy::stopList("-2");
        Cosy::startList("-3", 0, nullptr);
    });
    // Without an end signal there is nothing to receive, so the event tells when the start was
    // handled.
    EXPECT_TRUE(WaitUntil([&] { return cosyBlock->Sent().events.size() == 1; }));
    EXPECT_EQ((Outputs{{1}, {"E301:-3"}}), cosyBlock->Sent());
}
}  // namespace

TEST(CosySignalsTest, ContextStrtListSignalIsRegisteredAsASignalByItsNameWithTheOtherSequencerSignals)
{
    // The lookup must give back the very same type object, so two signals sharing a class id could
    // not both pass.
    for (const SignalType* type : {&ContextStrtListSignal::classType(), &CosyEndSignal::classType()})
        EXPECT_EQ(type, SignalRegistry::instance().find(type->getClassId(), SignalRegistry::LIST_SIGNALS)) << type->getName();
    EXPECT_STREQ("ContextStrtListSignal", ContextStrtListSignal::classType().getName());
}
