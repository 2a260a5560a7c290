/*
 * Drives the rule engine from tables: machines and rules are written as data rows, turned into
 * registration signals and then exercised with triggers and commands. A trigger runs the rules
 * registered for it, the machines are calculated from the changed conditions, and a newly entered
 * state may report an event or fire a further trigger. The tests compare conditions, current
 * states, events, replies and the list of handled triggers after each step. Registrations have to
 * be sent before start(), which prepares them and lets waiting triggers through. Helper processes
 * stand in for receivers outside the controller and have to exist before the start when a rule
 * names them.
 */
#include "DirectActionSignal.h"
#include "EngineTestSupport.h"
#include "EventSignal.h"
#include "IndicatorRecorder.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"
#include "SyncSignal.h"
#include "TokenActionRegistrationSignal.h"
#include "TriggerSignal.h"

#include <atomic>
#include <memory>

namespace
{
// A state as data: name, all-true and one-true masks, status value, state event (0: none), entry action.
struct StateRow
{
    const char* name;
    // An initializer_list does not own its elements. The rows stay valid because they sit in a
    // static table whose arrays live as long as the table; a row built in a function and returned
    // would point to dead elements.
    std::initializer_list<int32_t> allTrue;
    // An empty list puts no demand on the state, so DoorOpen with {2} and {} needs just condition
    // 2, and a row with both lists empty holds at any time.
    std::initializer_list<int32_t> oneTrue;
    int32_t userId;
    int32_t event;
    int32_t internalTrigger;  // of the entry action; 0: none
};

struct MachineRow
{
    const char* name;
    // The order decides which state is current when several hold. With condition 2 set both door
    // states hold, and DoorOpen wins because it is listed first.
    std::initializer_list<StateRow> states;
};

// A rule as data: trigger, true and false state, reply (ack -1: none), the condition set or cleared.
struct RuleRow
{
    int32_t trigger;
    const char* trueState;
    const char* falseState;
    // Zero is a real answer, a refusal, so the absence of a reply has to be marked with -1.
    int32_t ack;
    int32_t replyCode;
    // Zero means no action here and in the next field, so a row cannot name condition 0.
    int32_t setCondition;
    int32_t clearCondition;
};

// "Door" opens with condition 2 and reports 'S' 136 and 137; "Lamp" is on with condition 2 or 3 and
// fires internal trigger 40 when it goes on.
const MachineRow machines[] = {
    {"Door", {{"DoorOpen", {2}, {}, 1, 136, 0}, {"DoorClosed", {}, {}, 0, 137, 0}}},
    {"Lamp", {{"LampOn", {}, {2, 3}, 2, 0, 40}, {"LampOff", {}, {}, 0, 0, 0}}},
};

// Rules of the same trigger run in the order of this table, and their state requirements are
// judged by the states before the first of them acts. For trigger 7 exactly one of the two rows
// applies: with the door open it is refused with 701 and sets condition 3, otherwise it is
// accepted with 704.
const RuleRow rules[] = {
    {5, nullptr, nullptr, -1, 0, 2, 0},
    {6, nullptr, nullptr, -1, 0, 0, 2},
    {40, nullptr, nullptr, -1, 0, 9, 0},
    // A request refused while the door is open, accepted otherwise.
    {7, "DoorOpen", nullptr, 0, 701, 3, 0},
    {7, nullptr, "DoorOpen", 1, 704, 0, 0},
    // The second rule of trigger 8 still sees the door open that the first one closes.
    {8, "DoorOpen", nullptr, -1, 0, 0, 2},
    {8, "DoorOpen", nullptr, -1, 0, 4, 0},
};

StateMachine* buildMachine(const MachineRow& row)
{
    auto* machine = new StateMachine(row.name);
    for (const StateRow& each : row.states)
    {
        auto* state = new State(each.name);
        state->setConditions(State::allTrue, each.allTrue);
        state->setConditions(State::oneTrue, each.oneTrue);
        state->setUserId(each.userId);
        // A row with event 0 leaves the state without an event, as both lamp states do.
        if (each.event != 0)
            state->setStateEvent(each.event, 0, true);
        if (each.internalTrigger != 0)
            state->addEntryAction(new SendInternalTrigger(each.internalTrigger));
        machine->addState(state);
    }
    return machine;
}

RuleBaseEntry* buildRule(const RuleRow& row)
{
    auto* entry = new RuleBaseEntry(row.trigger);
    if (row.trueState != nullptr)
        entry->insertTrueState(row.trueState);
    if (row.falseState != nullptr)
        entry->insertFalseState(row.falseState);
    // A rule without a reply leaves the answer to the other rules of the trigger, or to the
    // default acceptance.
    if (row.ack >= 0)
        entry->setReply(row.ack, row.replyCode);
    if (row.setCondition != 0)
        entry->addAction(new SetCondition(row.setCondition));
    if (row.clearCondition != 0)
        entry->addAction(new ClearCondition(row.clearCondition));
    return entry;
}

// The completion syncs of commands go to the catcher of the test that runs.
std::atomic<int32_t> syncCatcherPid{0};

// The resolver is installed as a plain function, which cannot capture anything, so the process id
// reaches it through the file-level variable. That variable is atomic because the test writes it
// and another process may read it.
int32_t toSyncCatcher(SyncSignal&)
{
    return syncCatcherPid;
}

// Counts across the whole program run, so a test that uses it has to set it to zero first.
std::atomic<int> directCalls{0};

void countDirectCall()
{
    ++directCalls;
}

class RuleEngineTest : public EngineTest
{
protected:
    // The rules go out before the machines whose states they name. That works because state names
    // are looked up when the controller prepares the registrations at the start, not when a rule
    // arrives.
    RuleEngineTest()
    {
        inBlock([] {
            for (const RuleRow& row : rules)
                toController(new RBERegistrationSignal(buildRule(row)));
            for (const MachineRow& row : machines)
                toController(new STMRegistrationSignal(buildMachine(row)));
        });
    }

    // A command of the token with the given int arguments (out ones when out), from a host command unit
    // when fromCommandUnit.
    static TotabSignal* commandOf(int32_t token, std::initializer_list<int32_t> arguments, bool out = false,
                                  bool fromCommandUnit = true)
    {
        auto* instruction = new TotabSignal(token);
        // The arguments form a linked list in which each element owns the next. The head owns the
        // first one, and last is a plain pointer to the tail for appending. Without arguments the
        // head stays null and an empty list is set.
        std::unique_ptr<ParElem> head;
        ParElem* last = nullptr;
        for (int32_t value : arguments)
        {
            auto* element = new ParElemInt(value, out ? ParElem::DIR_OUT : ParElem::DIR_INOUT, false, 1, false);
            if (last == nullptr)
                head.reset(element);
            else
                last->setNext(std::unique_ptr<ParElem>(element));
            last = element;
        }
        instruction->setArgList(std::move(head));
        if (fromCommandUnit)
            instruction->setOriginCommandUnit();
        return instruction;
    }
    // To be called before start(), since a later registration is a panic.
    void registerTokens(const std::function<void()>& body) { inBlock(body); }
};

TEST_F(RuleEngineTest, TriggersChangeConditionsStatesAndEventsAsTheTablesSay)
{
    start();
    // The start calculates the machines without actions or events.
    EXPECT_EQ("DoorClosed", state("Door"));
    EXPECT_EQ("LampOff", state("Lamp"));
    // DoorClosed has event 137, but becoming current through the start does not report it.
    EXPECT_TRUE(events.Take().empty());

    struct Step
    {
        int32_t trigger;
        const char* conditions;
        const char* door;
        const char* lamp;
        std::vector<std::string> events;
    };
    // Trigger 5 sets condition 2, the lamp goes on and its trigger 40 sets 9, giving "2,9".
    // Trigger 6 clears 2 but nothing clears 9, so it remains. Trigger 8 starts with the door open:
    // its first rule clears 2, its second still runs and sets 4, giving "4,9".
    const Step steps[] = {
        // The lamp's entry action fires trigger 40 after the machines are calculated.
        {5, "2,9", "DoorOpen", "LampOn", {"S136,0"}},
        {6, "9", "DoorClosed", "LampOff", {"S137,0"}},
        {5, "2,9", "DoorOpen", "LampOn", {"S136,0"}},
        {8, "4,9", "DoorClosed", "LampOff", {"S137,0"}},
        // No rule for trigger 99: nothing changes.
        {99, "4,9", "DoorClosed", "LampOff", {}},
    };
    for (const Step& step : steps)
    {
        trigger(step.trigger);
        EXPECT_EQ(step.conditions, conditions()) << "trigger " << step.trigger;
        EXPECT_EQ(step.door, state("Door")) << "trigger " << step.trigger;
        EXPECT_EQ(step.lamp, state("Lamp")) << "trigger " << step.trigger;
        EXPECT_EQ(step.events, events.Take()) << "trigger " << step.trigger;
    }
    // Trigger 40 directly follows each trigger 5, because the lamp was off both times and was
    // newly entered.
    EXPECT_EQ((std::vector<int32_t>{5, 40, 6, 5, 40, 8, 99}), triggers());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(RuleEngineTest, TriggersAndCommandsSentBeforeTheStartWaitForTheRegistrations)
{
    inBlock([] { EventController::sendTrigger(5); });
    // A registration that comes after the trigger is still taken first.
    inBlock([] {
        auto* entry = new RuleBaseEntry(5);
        entry->addAction(new SetCondition(11));
        toController(new RBERegistrationSignal(entry));
    });
    // A direct action is never held back: once it is handled, the trigger before it is still waiting.
    inBlock([] { EventController::setConditions({12}); });
    EXPECT_TRUE(WaitUntil([&] { return conditions() == "12"; }));
    EXPECT_TRUE(triggers().empty());
    start();
    block.settle();
    // Trigger 5 is handled once and runs both of its rules, which set 2 and 11. The lamp's trigger
    // 40 adds 9, and 12 comes from the direct action.
    EXPECT_EQ((std::vector<int32_t>{5, 40}), triggers());
    EXPECT_EQ("2,9,11,12", conditions());
}

TEST_F(RuleEngineTest, ADirectActionSetsAConditionThatTheMachinesFollowAtTheNextTrigger)
{
    start();
    inBlock([] { EventController::setConditions({3, 2}); });
    block.settle();
    EXPECT_EQ("2,3", conditions());
    // Condition 2 is already set, yet the door stays closed until a trigger has the machines
    // calculated.
    EXPECT_EQ("DoorClosed", state("Door"));
    trigger(99);
    EXPECT_EQ("DoorOpen", state("Door"));
    EXPECT_EQ("LampOn", state("Lamp"));
}

TEST_F(RuleEngineTest, ACommandIsAnsweredByTheLastRuleThatRepliesOrAcceptedWhenNoneDoes)
{
    registerTokens([] {
        toController(new TokenActionRegistrationSignal(300, 7, ""));
        toController(new TokenActionRegistrationSignal(301, 99, ""));
    });
    start();
    struct Case
    {
        int32_t before;  // trigger first
        int32_t token;
        int32_t ack;
        int32_t replyCode;
        const char* conditions;
    };
    // Conditions carry over from case to case. In the first nothing is set and the door is closed,
    // so token 300 gets 704. After trigger 5 the door is open, so the same token gets 701 and sets
    // condition 3. Token 301 leads to trigger 99, which has no rule, and is accepted with code 0.
    const Case cases[] = {
        {6, 300, 1, 704, "-"},
        {5, 300, 0, 701, "2,3,9"},
        {5, 301, 1, 0, "2,3,9"},
    };
    for (const Case& each : cases)
    {
        trigger(each.before);
        auto* instruction = commandOf(each.token, {});
        // A value that no case expects, so that the reply code in the answer must have been
        // written by the controller, also where no rule replies.
        instruction->setReplyCode(55);
        SignalHandle<TotabSignal> answer = command(instruction);
        ASSERT_TRUE(answer);
        EXPECT_EQ(each.ack, answer->getAck()) << each.token;
        EXPECT_EQ(each.replyCode, answer->getReplyCode()) << each.token;
        EXPECT_EQ(each.conditions, conditions()) << each.token;
    }
}

TEST_F(RuleEngineTest, ACommandWithACompletionStateCompletesWhenThatStateIsNextEntered)
{
    RecordingProcess catcher;
    ScopedProcess catcherProcess(catcher, "SyncCatcher", block.id());
    syncCatcherPid = catcherProcess.pid;
    SyncSignal::setSyncResolver(&toSyncCatcher);
    std::vector<int32_t> syncs;
    std::mutex syncLock;
    // Runs in the catcher's process while the test reads the list from its own, hence the lock.
    // The handler receives every signal sent to the process and has to free each one, whether or
    // not it is a sync.
    catcher.onSignal = [&](SigBase* signal) {
        if (auto* sync = signalCast<SyncSignal>(signal))
        {
            std::lock_guard<std::mutex> guard(syncLock);
            syncs.push_back(sync->getSyncNumber());
        }
        signal->free();
    };
    auto received = [&] {
        std::lock_guard<std::mutex> guard(syncLock);
        return syncs;
    };

    // The third argument names the state whose entry completes the command.
    registerTokens([] { toController(new TokenActionRegistrationSignal(302, 5, "DoorClosed")); });
    start();
    // Opens the door first, so that DoorClosed is not the current state when the command arrives.
    trigger(5);
    auto* instruction = commandOf(302, {});
    instruction->setSyncSignal(new SyncSignal(true, 4711, 0));
    SignalHandle<TotabSignal> answer = command(instruction);
    ASSERT_TRUE(answer);
    EXPECT_EQ(1, answer->getAck());
    // The sync no longer travels with the answer: the controller has taken it off the command and
    // keeps it until the state is entered.
    EXPECT_EQ(nullptr, answer->getSyncSignal());
    // The door is still open: the sync waits in "DoorClosed".
    block.settle();
    EXPECT_TRUE(received().empty());
    trigger(6);
    EXPECT_TRUE(WaitUntil([&] { return received() == std::vector<int32_t>{4711}; }));
    // The resolver is shared by the program, so it is taken out again before the next test.
    SyncSignal::setSyncResolver(nullptr);
}

TEST_F(RuleEngineTest, ArgumentFiltersAndOriginsSelectTheTrigger)
{
    registerTokens([] {
        toController(new TokenActionRegistrationSignal(303, 96, ""));
        auto* one = new TokenActionRegistrationSignal(303, 97, "");
        // Despite its name this call acts as a filter on the command: argument 0 must have the
        // value 1. The three registrations of token 303 stand side by side because their filters
        // differ, and a matching one fires in addition to the one without a filter.
        one->setReply(0, 1);
        toController(one);
        auto* zero = new TokenActionRegistrationSignal(303, 98, "");
        zero->setReply(0, 0);
        toController(zero);
        auto* origins = new TokenActionRegistrationSignal(304, 0, "");
        // The first trigger is used for commands from a host command unit, the second for the
        // others.
        origins->setTriggers(60, 61);
        toController(origins);
        // The second registration of a key replaces the first.
        auto* replaced = new TokenActionRegistrationSignal(304, 0, "");
        replaced->setTriggers(62, 63);
        toController(replaced);
    });
    start();
    struct Case
    {
        int32_t token;
        std::initializer_list<int32_t> arguments;
        bool fromCommandUnit;
        std::vector<int32_t> triggers;
    };
    const Case cases[] = {
        {303, {1}, true, {96, 97}},
        {303, {0}, true, {96, 98}},
        {303, {2}, true, {96}},
        {304, {}, true, {62}},
        {304, {}, false, {63}},
    };
    size_t handled = 0;
    for (const Case& each : cases)
    {
        ASSERT_TRUE(command(commandOf(each.token, each.arguments, false, each.fromCommandUnit)));
        const std::vector<int32_t> all = triggers();
        // The recorded triggers grow over the whole test, so the part before handled belongs to
        // earlier cases and is skipped. The expected lists contain no follow-up triggers, as no
        // rule exists for these numbers.
        EXPECT_EQ(each.triggers, std::vector<int32_t>(all.begin() + static_cast<long>(handled), all.end()))
            << each.token;
        handled = all.size();
    }
}

TEST_F(RuleEngineTest, ATokenQueryAnswersTheStatusValueOfEachMachinesCurrentState)
{
    registerTokens([] {
        auto* query = new TokenActionRegistrationSignal(305);
        query->addCondition("Door");
        query->addCondition("NoSuchMachine");
        query->addCondition("Lamp");
        toController(query);
        // Without machine names the token-only form changes nothing.
        toController(new TokenActionRegistrationSignal(306));
    });
    start();
    trigger(5);
    // The out arguments start as 7, so a 0 in the answer was really written. The values follow the
    // order of the added names: Door is open with 1, the unknown machine gives 0 and Lamp is on
    // with 2.
    SignalHandle<TotabSignal> answer = command(commandOf(305, {7, 7, 7}, true));
    ASSERT_TRUE(answer);
    EXPECT_EQ(1, answer->getAck());
    EXPECT_EQ(1, answer->getInt(0, 0));
    EXPECT_EQ(0, answer->getInt(1, 0));
    EXPECT_EQ(2, answer->getInt(2, 0));

    auto* unknown = commandOf(306, {});
    // Unlike a token with a trigger, whose code is overwritten even when no rule replies, this one
    // keeps the code it came with.
    unknown->setReplyCode(799);
    answer = command(unknown);
    ASSERT_TRUE(answer);
    EXPECT_EQ(0, answer->getAck());
    EXPECT_EQ(799, answer->getReplyCode());
}

TEST_F(RuleEngineTest, AnActionOnAConditionOutsideTheSetChangesNothingAndTheControllerGoesOn)
{
    inBlock([] {
        auto* entry = new RuleBaseEntry(21);
        // The set has 700 conditions, numbered 0 to 699, so 700 is the first number outside. Both
        // bad actions report a text and the third action of the same rule still runs, which is why
        // condition 11 is set.
        entry->addAction(new SetCondition(700));
        entry->addAction(new ClearCondition(-1));
        entry->addAction(new SetCondition(11));
        toController(new RBERegistrationSignal(entry));
    });
    start();
    trigger(21);
    EXPECT_EQ("11", conditions());
    trigger(5);
    EXPECT_EQ("2,9,11", conditions());
    EXPECT_EQ((std::vector<std::string>{"EVC: error. setcond: invalid bitset<700> position 700",
                                        "EVC: error. clearcond: invalid bitset<700> position -1"}),
              panics.Texts());
}

TEST_F(RuleEngineTest, InternalEventsReachTheirProcessAndDirectFunctionsAreCalled)
{
    RecordingProcess receiver;
    // The process has to run before start(), because the receiver of an internal event is looked
    // up by name during preparation.
    ScopedProcess receiverProcess(receiver, "EngineReceiver", block.id());
    std::atomic<int32_t> received{0};
    receiver.onSignal = [&](SigBase* signal) {
        if (auto* event = signalCast<EventSignal>(signal))
            received = event->getEventId() * 100 + event->getTypeChar();
        signal->free();
    };
    directCalls = 0;
    inBlock([] {
        auto* entry = new RuleBaseEntry(20);
        entry->addAction(new SendInternalEvent("EngineReceiver", 33, 0, 'x'));
        entry->addAction(new CallDirectFunction(&countDirectCall));
        // A null function is skipped without a panic, so the count stays at 1.
        entry->addAction(new CallDirectFunction(nullptr));
        toController(new RBERegistrationSignal(entry));
    });
    start();
    trigger(20);
    EXPECT_TRUE(WaitUntil([&] { return received == 33 * 100 + 'x'; }));
    EXPECT_EQ(1, directCalls);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(RuleEngineTest, TogglingExternalTriggersIndicatorsAndDirectSignalsDoTheirDeeds)
{
    IndicatorRecorder indicators;
    RecordingProcess receiver;
    ScopedProcess receiverProcess(receiver, "EngineSignalReceiver", block.id());
    EntryLog received;
    receiver.onSignal = [&](SigBase* signal) {
        if (auto* copy = signalCast<TriggerSignal>(signal))
            received.Add("trigger " + std::to_string(copy->getTrigger()));
        signal->free();
    };
    inBlock([] {
        auto* entry = new RuleBaseEntry(22);
        entry->addAction(new EmptyAction());
        entry->addAction(new ToggleCondition(12));
        // The mask is 0x183 with four bits set, and three posts are expected from it. The next
        // action, with value 0 and mask 0x10, is expected to post nothing.
        entry->addAction(new SetLED(1, 0x103 | 0x80));
        entry->addAction(new SetLED(0, 0x10));
        // The rule keeps this one signal for as long as it exists and sends a copy at each firing,
        // so the receiver may free what it gets.
        entry->addAction(new SendDirectSignal("EngineSignalReceiver", new TriggerSignal(61)));
        entry->addAction(new SendExternalTrigger(23));
        toController(new RBERegistrationSignal(entry));
        auto* second = new RuleBaseEntry(23);
        second->addAction(new ToggleCondition(13));
        toController(new RBERegistrationSignal(second));
    });
    start();
    trigger(22);
    block.settle();  // the external trigger is a later signal
    // Trigger 22 toggles 12 itself, and its external trigger 23 toggles 13. The second round
    // toggles both back, which leaves the empty set, written as "-".
    EXPECT_EQ("12,13", conditions());
    trigger(22);
    block.settle();
    EXPECT_EQ("-", conditions()) << "toggled twice";
    EXPECT_EQ((std::vector<int32_t>{22, 23, 22, 23}), triggers());
    // The copies are handled in the receiver's own process, so their arrival has to be waited for.
    EXPECT_TRUE(WaitUntil([&] { return received.Entries().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"trigger 61", "trigger 61"}), received.Entries()) << "a clone each time";
    const std::vector<std::pair<HostIndicator, int32_t>> on = {
        {HostIndicator::LED1, 1}, {HostIndicator::LED2, 1}, {HostIndicator::LED5, 1}};
    std::vector<std::pair<HostIndicator, int32_t>> both = on;
    both.insert(both.end(), on.begin(), on.end());
    EXPECT_EQ(both, IndicatorRecorder::Posts());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(RuleEngineTest, ADirectSignalForAProcessThatDoesNotExistFailsThePreparation)
{
    inBlock([] {
        auto* entry = new RuleBaseEntry(24);
        entry->addAction(new SendDirectSignal("NoSuchProcess", new TriggerSignal(1)));
        toController(new RBERegistrationSignal(entry));
    });
    start();
    // The action reports the missing process by name, and the preparation of the rules then adds
    // one closing text.
    EXPECT_EQ((std::vector<std::string>{"EVC: error. ActionSendDirectSignal: process not found. name=NoSuchProcess",
                                        "EVC: error. call to RBEs prepare() failed."}),
              panics.Texts());
}
}  // namespace
