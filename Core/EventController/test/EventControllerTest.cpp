/*
 * Runs event controllers in blocks and checks what reaches them and what they pass on, first
 * within one block and then across a group of blocks. Sends are made from inside a block, because
 * the block of the calling process decides which controller is reached. The test's thread then
 * waits for the result, since the controllers handle their signals on their own. Panics are
 * recorded and compared as text, so a refused call is a result that a test can check.
 */
#include "ControllerBlock.h"
#include "DirectActionSignal.h"
#include "EntryLog.h"
#include "EventController.h"
#include "EventControllerInstance.h"
#include "EventSignal.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "StateChangeAction.h"
#include "SyncSignal.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"
#include "TriggerSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Runs body in a new process of block and waits until it has returned.
void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("EventControllerTestRunner", body, block);
    // Waiting here lets a body capture the caller's locals by reference, and lets the caller read
    // what the body stored as soon as this returns.
    EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
}

// Two blocks; the first has an event controller, started.
class EventControllerTest : public ::testing::Test
{
protected:
    EventControllerTest()
        : controllerBlock("EventControllerTestBlock"),
          block(controllerBlock.id()),
          otherBlock(OSUtil::CreateBlock("EventControllerOtherBlock", 0, "", true)),
          access(&controllerBlock.getInstance())
    {
        controllerBlock.runPhases(EventController::PHASE_PREPARE);
    }
    ~EventControllerTest() override { OSUtil::KillBlock(otherBlock); }

    // Members are initialised in the order of declaration: block and access are taken from
    // controllerBlock, so it has to stay ahead of them.
    ControllerBlock controllerBlock;
    int32_t block;
    int32_t otherBlock;
    EventControllerInstance* access;
};

TEST_F(EventControllerTest, EachBlockReachesOnlyItsOwnController)
{
    EventController* found = nullptr;
    InBlock(block, [&] {
        found = EventController::getInstance();
        EventController::sendTrigger(12);
        EventController::sendTrigger(13);
    });
    EXPECT_EQ(access->getController(), found);
    EXPECT_EQ("EventController", OSUtil::GetProcessName(found->GetPid()));
    EXPECT_TRUE(WaitUntil([&] { return found->getTriggers() == std::vector<int32_t>{12, 13}; }));

    InBlock(otherBlock, [&] {
        found = EventController::getInstance();
        EventController::sendTrigger(14);
    });
    // found still held the first block's controller, so null can only come from the second call.
    EXPECT_EQ(nullptr, found);
    // The trigger of the block without a controller went nowhere: a later one of the block comes next.
    InBlock(block, [&] { EventController::sendTrigger(15); });
    EXPECT_TRUE(WaitUntil([&] { return access->getController()->getTriggers() == std::vector<int32_t>{12, 13, 15}; }));
}

TEST_F(EventControllerTest, AnErrorIsAnErrorEventFollowedByTriggerOne)
{
    // Static because the handlers are lambdas without captures and can reach no automatic local of
    // the test; clear drops what a repeated run in the same process has left.
    static std::vector<std::vector<int32_t>> events;
    events.clear();
    EventSignal::setSendEventHandlers(
        [](int32_t type, int32_t number, int32_t parameter, int32_t, int32_t, bool) -> uint8_t {
            events.push_back({type, number, parameter});
            return 1;
        },
        [](EventSignal* signal) { signal->free(); });
    InBlock(block, [&] {
        EventController::sendEvent('V', 180, 0);
        EventController::sendError(3101, 7);
    });
    // Takes the handlers out again, or events of later tests would still land in this list.
    EventSignal::setSendEventHandlers(nullptr, nullptr);
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{'V', 180, 0}, {'E', 3101, 7}}), events);
    EXPECT_TRUE(WaitUntil([&] { return access->getController()->getTriggers() == std::vector<int32_t>{1}; }));
}

TEST_F(EventControllerTest, TriggersAndDirectActionsRunUnderTheFlowTracesOfTheirHandlersAndActions)
{
    TraceServerFixture server;
    TraceBlockOutput output(block, "EventControllerTestBlock");
    const char* const scopes[] = {"EventControllerSigTrigger", "EventControllerDoTriggerCalc",
                                  "EventControllerHandleTrigger", "EventControllerSigDirectAction",
                                  "EventControllerActionSetCond"};
    output.Run([&] {
        for (const char* scope : scopes)
            TraceServer::ExecuteCommand(std::string("set ") + scope + " flow");
    });
    // Drops the lines printed while the traces were switched on, so that only those of the two
    // calls below are compared.
    output.output.Clear();
    InBlock(block, [] {
        EventController::sendTrigger(21);
        EventController::setConditions({4});
    });
    // The nesting shows the way through the controller: the trigger is finished, down to its last
    // Exit, before the direct action sent after it is entered. Five scopes with an Enter and an
    // Exit each make ten lines.
    const std::vector<std::string> expected = {
        "Enter EventControllerSigTrigger",      "Enter EventControllerDoTriggerCalc",
        "Enter EventControllerHandleTrigger",   "Exit  EventControllerHandleTrigger",
        "Exit  EventControllerDoTriggerCalc",   "Exit  EventControllerSigTrigger",
        "Enter EventControllerSigDirectAction", "Enter EventControllerActionSetCond",
        "Exit  EventControllerActionSetCond",   "Exit  EventControllerSigDirectAction"};
    // The output has other lines too: the wait is for the flow lines.
    std::vector<std::string> lines;
    const auto flowLines = [&] {
        // Each poll reads the whole output again, so the lines of the previous poll must go or
        // they would count twice.
        lines.clear();
        for (const std::string& line : output.Lines())
            if (line.rfind("Enter ", 0) == 0 || line.rfind("Exit  ", 0) == 0)
                lines.push_back(line);
        return lines.size() >= expected.size();
    };
    EXPECT_TRUE(WaitUntil(flowLines));
    EXPECT_EQ(expected, lines);
}

// The pid that the resolver answers with. It is a global because the resolver is a plain function,
// and atomic because the test's thread writes it while another process may read it.
std::atomic<int32_t> syncTarget{0};
int32_t toSyncTarget(SyncSignal&)
{
    return syncTarget;
}

TEST_F(EventControllerTest, ASyncSignalGoesOnToTheProcessThatWaitsForIt)
{
    RecordingProcess waiting;
    ScopedProcess process(waiting, "SyncWaiter", block);
    syncTarget = process.pid;
    SyncSignal::setSyncResolver(&toSyncTarget);
    InBlock(block, [] { EventController::sendSignalToEventController(new SyncSignal(true, 812, 0)); });
    EXPECT_TRUE(waiting.WaitForCount(1));
    // The resolver may go only after the signal has arrived, since the signal finds its target
    // through it.
    SyncSignal::setSyncResolver(nullptr);
    syncTarget = 0;
    EXPECT_EQ(SyncSignal::classId(), waiting.Received().at(0).classId);
    // The sender is the controller and not the runner process, which shows that the signal went
    // through it.
    EXPECT_EQ(access->getController()->GetPid(), waiting.Received().at(0).sender);
}

TEST(EventControllerStartTest, ABlockWithoutAnEventTargetFailsInTheFirstPhase)
{
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("NoEventTargetBlock", 0, "", true);
    InitSignal* init = nullptr;
    std::unique_ptr<EventControllerInstance> instance;
    InBlock(block, [&] {
        init = new InitSignal(block, 0);
        AppProcess::SetInitSignal(init);
        instance = std::make_unique<EventControllerInstance>(false);
        AppProcess::SetInitSignal(nullptr);
        // init was given no process names, so the first phase's lookup of the event target panics,
        // and the target's pid below stays 0.
        runInitPhase(1, init);
    });
    EXPECT_EQ(std::vector<std::string>{"InitSignal::getPid(\"EvCuProcess\") FAILED. No such process name in InitSignal."},
              panics.Texts());
    InBlock(block, [&] {
        EXPECT_EQ(0, EventController::getEventTargetPid());
        instance.reset();
    });
    init->free();
    OSUtil::KillBlock(block);
}

TEST_F(EventControllerTest, GroupWordsCollectTheirBitsAndAModuleLikeCoreIsInGroupOne)
{
    EXPECT_EQ(EventControllerInstance::GROUP_MODULE, EventController::getGroupMembers(block) & 1);
    EXPECT_EQ(0u, EventController::getGroupMembers(otherBlock));
    EventController::registerGroupMember(otherBlock, 4);
    EventController::registerGroupMember(otherBlock, 2);
    // Groups are bits and registrations add up: 4 | 2 = 6, where overwriting would leave 2.
    EXPECT_EQ(6u, EventController::getGroupMembers(otherBlock));
}

// Three blocks with controllers and one without; the first, the second
// and the one without are members of group 4, which only the first may send to.
class GroupTest : public ::testing::Test
{
protected:
    static constexpr uint32_t GROUP = 4;

    GroupTest()
        : first("GroupFirst", {},
                [](const EventSignal& event) {
                    return EventTargetRecorder::Text(event) + " mode " + std::to_string(event.getMode());
                }),
          second("GroupSecond"),
          third("GroupThird"),
          plainBlock(OSUtil::CreateBlock("GroupPlain", 0, "", true))
    {
        for (ControllerBlock* each : {&first, &second, &third})
            each->runPhases(EventController::PHASE_PREPARE);
        // third stays outside the group although it has a controller, and plainBlock is inside
        // without one, so a controller and a membership are each tested without the other.
        for (int32_t member : {first.id(), second.id(), plainBlock})
            EventController::registerGroupMember(member, GROUP);
        EventController::registerGroupSender(first.id(), GROUP);
    }
    ~GroupTest() override { OSUtil::KillBlock(plainBlock); }

    static bool handled(const ControllerBlock& block, int32_t trigger)
    {
        const std::vector<int32_t> seen = block.controller().getTriggers();
        return std::find(seen.begin(), seen.end(), trigger) != seen.end();
    }

    // Declared ahead of the blocks, so it is built before them and destroyed after them and is
    // there for panics of their start and teardown too.
    PanicRecorder panics;
    ControllerBlock first;
    ControllerBlock second;
    ControllerBlock third;
    int32_t plainBlock;
};

TEST_F(GroupTest, AGroupSenderReachesEveryMemberWithAController)
{
    int32_t target = 0;
    first.run([&] {
        target = EventController::getEventTargetPid();
        EventController::sendErrorToGroup(GROUP, 4711, 3);
        EventController::sendEventToGroup(GROUP, 'V', 10, 2, 0, 2);
        EventController::sendSignalToGroup(GROUP, new TriggerSignal(77));
    });
    EXPECT_EQ(first.events().Pid(), target);
    for (const ControllerBlock* member : {&first, &second})
    {
        EXPECT_TRUE(WaitUntil([&] { return handled(*member, 77); }));
        // The 1 comes from the error and the 77 from the signal, which is sent last, so once it is
        // handled the list is complete. The V event adds no trigger.
        EXPECT_EQ((std::vector<int32_t>{1, 77}), member->controller().getTriggers());
    }
    EXPECT_TRUE(WaitUntil([&] { return first.events().Entries().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"E4711,3 mode 0", "V10,2 mode 2"}), first.events().Entries());
    // An empty list proves something only after the controller has had its chance to handle a
    // stray signal, hence the settling.
    third.settle();
    EXPECT_TRUE(third.controller().getTriggers().empty());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(GroupTest, ABlockWithoutTheRightToSendIsRefusedAndItsSignalStaysAtHome)
{
    second.run([] {
        EXPECT_FALSE(EventController::maySendToGroup(GROUP));
        EventController::sendTriggerToGroup(GROUP, 78);
        EventController::sendEventToGroup(GROUP, 'V', 337, 0, 0, 0);
        EventController::sendErrorToGroup(GROUP, 4712, 0);
        // Unlike the three calls above, this one raises no panic without the right to send: the
        // signal goes to the sender's own controller, whose list then holds 79 alone, neither 78
        // nor the error's 1.
        EventController::sendSignalToGroup(GROUP, new TriggerSignal(79));
    });
    EXPECT_TRUE(WaitUntil([&] { return handled(second, 79); }));
    EXPECT_EQ((std::vector<std::string>{
                  "Not allowed to use EventController::sendTriggerToGroup from within this block GroupId4 Trigger78",
                  "Not allowed to use EventController::sendEventToGroup from within this block GroupId4 Event337",
                  "Not allowed to use EventController::sendErrorToGroup from within this block GroupId4 Event4712"}),
              panics.Texts());
    first.settle();
    EXPECT_TRUE(first.controller().getTriggers().empty());
    EXPECT_EQ(std::vector<int32_t>{79}, second.controller().getTriggers());
    EXPECT_TRUE(first.events().Take().empty());
}

TEST_F(GroupTest, ASignalWithoutACloneIsRefusedAndSentToNoMember)
{
    // A group send works with clones, so that one signal can go to several members; a signal that
    // cannot be cloned reaches nobody, not even the sender's own controller.
    first.run([] { EventController::sendSignalToGroup(GROUP, new DirectActionSignal(new SetCondition(4))); });
    EXPECT_EQ(std::vector<std::string>{"EventController::sendSignalToGroup: no clone of DirectActionSignal"},
              panics.Texts());
    for (const ControllerBlock* member : {&first, &second})
    {
        member->settle();
        EXPECT_EQ("-", conditionText(member->controller().getConditions()));
    }
}

TEST(TriggerSignalTest, AClonedTriggerSignalKeepsItsTriggerAndItsClassIdIsFixed)
{
    SignalHandle<TriggerSignal> original(new TriggerSignal(229));
    SignalHandle<SigBase> copy(original->clone());
    ASSERT_NE(nullptr, signalCast<TriggerSignal>(copy.get()));
    EXPECT_EQ(229, signalCast<TriggerSignal>(copy.get())->getTrigger());
    EXPECT_EQ(TriggerSignal::CLASS_ID, TriggerSignal::classId());
    // The number is written out so that a changed class id fails here.
    EXPECT_EQ(56u, TriggerSignal::CLASS_ID);
}
}  // namespace
