/*
 * Tests what an action does on its way to a device and back: replies, triggers, events, progress,
 * cookies, cloning, tracing and event groups. In most cases one process plays both sides: it sets
 * hostPid to its own pid, so execute sends the action to its own queue, the first ReceiveAny takes
 * it as the device, and after finish the second takes it as the requester. ControllerBlock
 * collects the triggers and events that were fired, and PanicRecorder the panic texts.
 */
#include "OpSeqTestSupport.h"

#include "ControllerBlock.h"
#include "OSUtilProcessInfo.h"
#include "PanicRecorder.h"
#include "SignalType.h"
#include "SyncSignal.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

namespace
{
using Triggers = std::vector<int32_t>;
using Events = std::vector<std::string>;

// An action with every trigger and event set, as the notification cases use it.
TestJobAction* NotifyingAction()
{
    // Every number is different, so an expected trigger or event names exactly one setter. Param 5
    // shows up behind each event, as in "V21,5".
    auto* action = new TestJobAction();
    action->setDoneTrigger(11);
    action->setAbortTrigger(12);
    action->setErrorTrigger(13);
    action->setDoneEvent(21);
    action->setAbortEvent(22);
    action->setFailEvent(23);
    action->setErrorEvent(24);
    action->setParam(5);
    // The last argument is the stamp that getReplySignalStamp reports while the signal is
    // attached; it turns to 0 once the signal is gone.
    action->setReplySignal(new SyncSignal(true, 9, 3));
    return action;
}

TEST(OpSeqAction, EachResultFiresItsTriggerAndEventsOnTheWayBack)
{
    struct Case
    {
        int32_t reply;
        Triggers triggers;
        Events events;
        int32_t progress;
        bool keepsReplySignal;
    };
    // A failure fires the error trigger 13 and then trigger 1, which the action does not set
    // itself, and both the error event 24 and the fail event 23.
    const Triggers failedTriggers{13, 1};
    const Events failedEvents{"E24,5", "V23,5"};
    // An interrupted action is the exception: it fires nothing and keeps its reply signal. Code 17
    // stands for a reply outside the common ones and is treated like the other failures.
    const Case cases[] = {
        {OpSeqAction::RA_DONE, {11}, {"V21,5"}, OpSeqAction::PROGRESS_DONE, false},
        {OpSeqAction::RE_INTERRUPTED, {}, {}, OpSeqAction::PROGRESS_INTERRUPTED, true},
        {OpSeqAction::RE_ABORTED, {12}, {"V22,5"}, OpSeqAction::PROGRESS_ABORTED, false},
        {OpSeqAction::RE_DEPENDENT_ACTION_FAILED, failedTriggers, failedEvents, OpSeqAction::PROGRESS_FAILED, false},
        {OpSeqAction::RE_DEVICE_LOCKED, failedTriggers, failedEvents, OpSeqAction::PROGRESS_FAILED, false},
        {17, failedTriggers, failedEvents, OpSeqAction::PROGRESS_FAILED, false},
    };
    ControllerBlock core("OpSeqActionCore");
    core.runPhases(EventController::PHASE_PREPARE);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        // Declared outside the lambda, so the returned action outlives the run and can be examined
        // afterwards.
        SignalHandle<TestJobAction> back;
        core.run([&] {
            TestJobAction* action = NotifyingAction();
            action->hostPid = OSUtil::GetCurrentPid();
            action->execute();
            EXPECT_EQ(OpSeqAction::PROGRESS_EXECUTING, action->getProgress());
            // The process is the device now: it ends the job, and the action comes back to it.
            auto* arrived = signalCast<TestJobAction>(ReceiveAny());
            ASSERT_EQ(action, arrived);
            // The flag marks the arrival at the device, as opposed to the action's later return.
            EXPECT_TRUE(arrived->takeJustExecuted());
            arrived->finish(c.reply);
            back.reset(signalCast<TestJobAction>(ReceiveAny()));
        });
        // A failed ASSERT in the lambda leaves only the lambda, so this check keeps the lines
        // below from using a null handle.
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(c.triggers, core.takeTriggers());
        EXPECT_EQ(c.events, core.events().Take());
        EXPECT_EQ(c.reply, back->getReply());
        EXPECT_EQ(c.progress, back->getProgress());
        EXPECT_EQ(c.keepsReplySignal ? 3 : 0, back->getReplySignalStamp());
    }
}

TEST(OpSeqAction, ExecuteResetsTheReplyOfAnActionThatIsRunAgain)
{
    RunInProcess(0, [&] {
        auto* action = new TestJobAction();
        action->hostPid = OSUtil::GetCurrentPid();
        // Left over from an imagined earlier run; without the reset in execute the expectation
        // below would see 9.
        action->setReply(9);
        action->execute();
        // The action is still in this process's own queue, so it can be read before it is
        // received.
        EXPECT_EQ(OpSeqAction::RA_DONE, action->getReply());
        ReceiveAny()->free();
    });
}

TEST(OpSeqAction, AnActionForADeviceWithoutHostComesBackAbortedInsteadOfBeingDropped)
{
    ControllerBlock core("OpSeqActionCore");
    core.runPhases(EventController::PHASE_PREPARE);
    core.run([&] {
        auto* action = new TestJobAction();
        action->setAbortTrigger(40);
        // No process has this pid. The action comes back from execute itself, without a device
        // having called finish.
        action->hostPid = -1;
        action->execute();
        SignalHandle<SigBase> back(ReceiveAny());
        auto* returned = signalCast<TestJobAction>(back.get());
        ASSERT_EQ(action, returned);
        EXPECT_EQ(OpSeqAction::RE_ABORTED, returned->getReply());
    });
    // The abort trigger is fired as for an abort by a device. No abort event was set, so the event
    // list stays empty.
    EXPECT_EQ(Triggers{40}, core.takeTriggers());
    EXPECT_EQ(Events{}, core.events().Take());
}

TEST(OpSeqAction, SetCookieKeepsAnAtomicActionAtomicAndModeIsNoPartOfTheIdentity)
{
    struct Case
    {
        int32_t ownMode;
        int32_t givenMode;
        int32_t result;
    };
    // Own mode, given mode, result. The given mode wins except in {1, 0, 1}: an atomic action
    // keeps its mode 1 when it is given a cookie of mode 0. Mode 2 is not kept, as {2, 0, 0}
    // shows.
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 2, 2}, {2, 0, 0}, {0, 1, 1}, {2, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.ownMode) + " <- " + std::to_string(c.givenMode));
        TestJobAction action;
        action.getCookie().setMode(c.ownMode);
        OpSeqCookie given;
        given.setMode(c.givenMode);
        action.setCookie(given);
        EXPECT_EQ(c.result, action.getCookie().getMode());
        // Holds in each case although the modes may differ, since they are left out of the
        // comparison.
        EXPECT_TRUE(action.isSameCookie(given));
    }
    OpSeqCookie first;
    OpSeqCookie second;
    EXPECT_FALSE(first.isSame(second));
    // Each new cookie takes the next sequence number, so no other cookie may be created between
    // these two.
    EXPECT_EQ(first.getSequenceNumber() + 1, second.getSequenceNumber());
    // A copy takes over the number instead of drawing a new one, which is why it still counts as
    // the same after its mode has changed.
    OpSeqCookie copy(first);
    copy.setMode(2);
    EXPECT_TRUE(copy.isSame(first));
}

TEST(OpSeqAction, DescribeAndPrintStateShowOnlyWhatIsSet)
{
    TestJobAction action;
    const std::regex plain("TestJobAction, reply 0, cookie [0-9]+-[0-9]+-[0-9]+-0, UserFlag 0, this 0x[0-9a-f]+");
    // The qualified call runs the base class version even if TestJobAction overrides printState.
    EXPECT_TRUE(std::regex_match(action.OpSeqAction::printState(""), plain)) << action.OpSeqAction::printState("");

    // Only some of the fields are set, so the text must show these and leave out the others, such
    // as the abort trigger and the done event.
    action.setAtomic();
    action.setDoneTrigger(3);
    action.setErrorEvent(4);
    action.setParam(-1);
    // The action can be its own parent here, as only the pointer is printed.
    action.setParent(&action);
    action.setIndex(2);
    action.setUserFlags(0x80000000u);
    EXPECT_EQ("TestJobAction [Atomic]", action.describe());
    // Param and flags are printed with the opposite sign treatment to their setters: -1 appears as
    // 4294967295, and 0x80000000 as -2147483648.
    const std::regex full("TestJobAction \\[Atomic\\], reply 0, cookie [0-9]+-[0-9]+-[0-9]+-1, donetrigger 3, "
                          "errorevent 4, param 4294967295, parent [0-9]+, index 2, UserFlag -2147483648, this 0x[0-9a-f]+");
    EXPECT_TRUE(std::regex_match(action.OpSeqAction::printState(""), full)) << action.OpSeqAction::printState("");

    RunInProcess(0, [&] {
        auto* executed = new TestJobAction();
        executed->hostPid = OSUtil::GetCurrentPid();
        executed->execute();
        SignalHandle<SigBase> back(ReceiveAny());
        // Position 0 makes this a check of the beginning only; the address and cookie further on
        // differ from run to run.
        EXPECT_EQ(0u, executed->printParams("").find("TestJobAction, Device 0, Just ExecutedTestJobAction, reply 0"))
            << executed->printParams("");
    });
}

TEST(OpSeqAction, AcloneCarriesTheFieldsButNeitherReplySignalNorProgress)
{
    RunInProcess(0, [&] {
        TestJobAction* action = NotifyingAction();
        action->setAtomic();
        action->setReply(6);
        action->setParent(action);
        action->setIndex(3);
        action->setUserFlags(5);
        action->setChannel(2);
        action->setEventGroup(8);
        action->hostPid = OSUtil::GetCurrentPid();
        action->execute();
        SignalHandle<TestJobAction> original(signalCast<TestJobAction>(ReceiveAny()));
        // Set again because execute has reset the 6 given above.
        original->setReply(6);
        // Cloned through the action interface, yet the copy must have the concrete type, which the
        // type name below proves.
        SignalHandle<OpSeqActionGeneric> copy(original->cloneAction());
        ASSERT_NE(nullptr, copy);
        EXPECT_STREQ("TestJobAction", copy->getType().getName());
        EXPECT_TRUE(copy->isSameCookie(original->getCookie()));
        EXPECT_EQ(1, copy->getCookie().getMode());
        EXPECT_EQ(6, copy->getReply());
        EXPECT_EQ(11, copy->getDoneTrigger());
        EXPECT_EQ(12, copy->getAbortTrigger());
        EXPECT_EQ(13, copy->getErrorTrigger());
        EXPECT_EQ(21, copy->getDoneEvent());
        EXPECT_EQ(22, copy->getAbortEvent());
        EXPECT_EQ(23, copy->getFailEvent());
        EXPECT_EQ(24, copy->getErrorEvent());
        EXPECT_EQ(5, copy->getParam());
        EXPECT_EQ(8, copy->getEventGroup());
        EXPECT_EQ(static_cast<void*>(original.get()), copy->getParent());
        EXPECT_EQ(3, copy->getIndex());
        EXPECT_EQ(5u, copy->getUserFlags());
        EXPECT_EQ(2, copy->getChannel());
        // The flag is still set on the original, as nobody has taken it there, and the clone
        // carries it along.
        EXPECT_TRUE(copy->takeJustExecuted());
        // The reply signal stays with the original, so there is a single one to send back.
        // Progress starts afresh too, although the original was already executing.
        EXPECT_EQ(0, copy->getReplySignalStamp());
        EXPECT_EQ(OpSeqAction::PROGRESS_NEW, copy->getProgress());
    });
}

TEST(OpSeqAction, TakeReplySignalWithoutOneGivesANewEmptySync)
{
    TestJobAction action;
    // The signal passes to the caller, so the handle has to free it.
    SignalHandle<SigBase> taken(action.takeReplySignal());
    auto* sync = signalCast<SyncSignal>(taken.get());
    ASSERT_NE(nullptr, sync);
    EXPECT_EQ(0, sync->getSyncNumber());
    EXPECT_EQ(0, sync->getAnalysisStamp());
    EXPECT_TRUE(sync->getFlag());
    EXPECT_EQ(0, action.getReplySignalStamp());
}

TEST(OpSeqAction, TheFixedTypesAreRegisteredWithTheirIds)
{
    // The ids are fixed numbers, so a change in the registration shows up here.
    EXPECT_EQ(51u, OpSeqCookie::classId());
    EXPECT_EQ(52u, OpSeqActionGeneric::classId());
    TestJobAction action;
    EXPECT_TRUE(action.isKindOf(OpSeqActionExecuted::classId()));
    EXPECT_TRUE(action.isKindOf(OpSeqAction::classId()));
    EXPECT_TRUE(action.isKindOf(SigBase::classId()));
    EXPECT_STREQ("RE_DEPENDENT_ACTION_FAILED", OpSeqAction::commonResultText(3));
    // Code 4 has no text of its own and gets the fallback text rather than null.
    EXPECT_STREQ("NO_TEXT_DEFINED", OpSeqAction::commonResultText(4));
}
}  // namespace

namespace
{
TEST(OpSeqActionTrace, ExecuteAndReturnAreTracedWithTheResult)
{
    TraceServerFixture server;
    TraceTestBlock block("OpSeqActionTrace");
    block.Command("set OpSeqActionExec stream");
    // Drops the output of the command, so that only the lines of the actions are compared.
    block.output.Clear();
    auto runWith = [&](int32_t reply, bool atomic) {
        block.Run([&] {
            auto* action = new TestJobAction();
            if (atomic)
                action->setAtomic();
            action->hostPid = OSUtil::GetCurrentPid();
            action->execute();
            // The result can be ignored: it is the same object that action already points to, now
            // taken out of the queue as the device would do.
            ReceiveAny();
            action->finish(reply);
            SignalHandle<SigBase> back(ReceiveAny());
        });
    };
    runWith(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, false);
    runWith(OpSeqAction::RE_INTERRUPTED, true);
    // Reads up to a marker of its own, so the comparison also catches surplus lines.
    const std::vector<std::string> lines = LinesUntilMarker(block, "end of actions");
    // An interrupted action gets a line of its own kind, without the "<<" and the reply code of a
    // normal return.
    EXPECT_EQ((std::vector<std::string>{">> TestJobAction", "<< TestJobAction Rly: 3 - RE_DEPENDENT_ACTION_FAILED",
                                        ">> TestJobAction [Atomic]", "### INTERRUPTED ### - TestJobAction [Atomic]"}),
              lines);
}
}  // namespace

namespace
{
TEST(OpSeqActionGroup, WithAnEventGroupTheGroupFormsAreUsedInsteadOfTheBlockForms)
{
    // The sending block may send to group 8 but is no member of it; the member block is.
    ControllerBlock sending("OpSeqActionGroup");
    ControllerBlock member("OpSeqActionGroupMember");
    sending.runPhases(EventController::PHASE_PREPARE);
    member.runPhases(EventController::PHASE_PREPARE);
    // Membership and the right to send are separate registrations. With only these two, a trigger
    // seen in the sending block could not have come through the group.
    EventController::registerGroupMember(member.id(), 8);
    EventController::registerGroupSender(sending.id(), 8);
    PanicRecorder panics;
    sending.run([&] {
        auto* action = new TestJobAction();
        action->setDoneTrigger(11);
        action->setEventGroup(8);
        action->hostPid = OSUtil::GetCurrentPid();
        action->execute();
        ReceiveAny();
        action->finish(OpSeqAction::RA_DONE);
        SignalHandle<SigBase> back(ReceiveAny());
    });
    // The group's controllers got it, not the block's own.
    EXPECT_EQ(Triggers{11}, member.takeTriggers());
    // Shows that the group form replaces the block form and is not sent in addition to it.
    EXPECT_EQ(Triggers{}, sending.takeTriggers());
    EXPECT_TRUE(panics.Texts().empty());

    sending.run([&] {
        auto* action = new TestJobAction();
        action->setAbortTrigger(12);
        // The sending block is registered for group 8 only, so group 16 is refused with a panic.
        action->setEventGroup(16);
        action->hostPid = OSUtil::GetCurrentPid();
        action->execute();
        ReceiveAny();
        action->finish(OpSeqAction::RE_ABORTED);
        // The action still comes back although its trigger was refused.
        SignalHandle<SigBase> back(ReceiveAny());
    });
    EXPECT_EQ(std::vector<std::string>{"Not allowed to use EventController::sendTriggerToGroup from within this block "
                                       "GroupId16 Trigger12"},
              panics.Texts());
    // The earlier takeTriggers calls emptied both lists, so a trigger found here could only come
    // from the refused send.
    EXPECT_EQ(Triggers{}, member.takeTriggers());
    EXPECT_EQ(Triggers{}, sending.takeTriggers());
}
}  // namespace
