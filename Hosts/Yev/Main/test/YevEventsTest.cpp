#include "YevEvents.h"

#include "ControllerBlock.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "EventSignal.h"
#include "ManualTimers.h"
#include "OSUtilSignal.h"
#include "ParElemKinds.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "SlaveCoreTestSupport.h"
#include "StateDefinition.h"
#include "StateMachine.h"
#include "TotabSignal.h"
#include "UserCondsRegistrationSignal.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int32_t TOKEN_DAC_TEST = 21800;
// The test's triggers that set and clear an analysis condition: these plus the condition.
constexpr int32_t SET = 1000;
constexpr int32_t CLEAR = 2000;

// The box's items in a block with an event controller, beside the machines of the core that they build
// on; the analog-out client and the remote-interface process are played by the test.
class YevEventsTest : public ::testing::Test
{
protected:
    YevEventsTest()
    {
        block.run([this] {
            const int32_t controller = EventController::getEventControllerPid();
            OSUtil::Send(new STMRegistrationSignal(makeStateMachine("Filter", {{.name = "FilterIdle"}})), controller);
            OSUtil::Send(new STMRegistrationSignal(makeStateMachine(
                             "PermanentErrorMachine", {{.name = "PermanentError", .oneTrue = {22}}, {.name = "NoPermanentError"}})),
                         controller);
            notReadyLog = new DiagBuffer("NRDY", "%d, %d, %s, %u, %u, %u, %u, %u");
            OSUtil::Send(new UserCondsRegistrationSignal("NrdyConds", notReadyLog, 10180, 10181, 10182, 10183), controller);
            for (const int32_t analysis : {29, 30, 32})
                for (const int32_t sign : {1, -1})
                {
                    auto* rule = new RuleBaseEntry((sign > 0 ? SET : CLEAR) + analysis);
                    rule->addConditionChanges({sign * analysis});
                    OSUtil::Send(new RBERegistrationSignal(rule), controller);
                }
            YevEvents::registerAll(controller);
        });
        block.runPhases(EventController::PHASE_PREPARE);
    }

    // The answer of TEST:DAC with the value: acknowledge and reply code.
    std::pair<int32_t, int32_t> Test(int32_t value)
    {
        SignalHandle<TotabSignal> answer;
        block.run([&] {
            auto* command = new TotabSignal(TOKEN_DAC_TEST);
            command->setArgList(std::make_unique<ParElemInt>(value, ParElem::DIR_INOUT, false, 1, false));
            OSUtil::Send(command, EventController::getEventControllerPid());
            answer = ReceiveSignal<TotabSignal>(WAIT_UNTIL_BOUND_MS);
        });
        block.settle();
        return answer == nullptr ? std::pair<int32_t, int32_t>{-1, -1}
                                 : std::pair<int32_t, int32_t>{answer->getAck(), answer->getReplyCode()};
    }
    // The DAC test modes that reached the client.
    std::vector<int32_t> ClientModes()
    {
        // What was sent to the client before has been taken by its thread.
        client.Sync();
        std::vector<int32_t> modes;
        for (SignalHandle<EventSignal> event = client.TakeNow<EventSignal>(); event != nullptr;
             event = client.TakeNow<EventSignal>())
        {
            EXPECT_EQ(YevEvents::EVENT_DAC_TEST, event->getEventId());
            modes.push_back(event->getParameter());
        }
        return modes;
    }

    ManualTimers timers;
    ControllerBlock block{"YevEventsBlock"};
    KeepingProcess client{"RemoteAnalogOutClient", block.id()};
    KeepingProcess dqn{"DQNProcess", block.id()};
    // Owned by the not-ready set.
    DiagBuffer* notReadyLog = nullptr;
};

// A DAC test is refused with 2601 while an analysis condition holds; otherwise it reaches the client and
// holds the test condition, which the value 0 clears in any state.
TEST_F(YevEventsTest, ADacTestIsRefusedDuringAnAnalysisAndReachesTheClientOtherwise)
{
    EXPECT_EQ((std::pair<int32_t, int32_t>{1, 0}), Test(1));
    EXPECT_EQ(std::vector<int32_t>{1}, ClientModes());
    for (const int32_t analysis : {29, 30, 32})
    {
        block.run([analysis] { EventController::sendTrigger(SET + analysis); });
        block.settle();
        EXPECT_EQ((std::pair<int32_t, int32_t>{0, 2601}), Test(2)) << analysis;
        EXPECT_EQ((std::pair<int32_t, int32_t>{0, 2601}), Test(1)) << analysis;
        EXPECT_EQ(std::vector<int32_t>{}, ClientModes()) << analysis;
        EXPECT_EQ((std::pair<int32_t, int32_t>{1, 0}), Test(0)) << analysis;
        EXPECT_EQ(std::vector<int32_t>{0}, ClientModes()) << analysis;
        block.run([analysis] { EventController::sendTrigger(CLEAR + analysis); });
        block.settle();
    }
    EXPECT_EQ((std::pair<int32_t, int32_t>{1, 0}), Test(2));
    EXPECT_EQ(std::vector<int32_t>{2}, ClientModes());
}
}  // namespace
