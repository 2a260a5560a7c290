/*
 * Checks how state machines, filters, error conditions and rules get into the event controller and
 * what becomes of registrations that cannot be used. The fixtures send registration signals from
 * inside a test block, start the controller and then set conditions and fire a trigger, because
 * machines follow the conditions only when a trigger is handled. Results are read back as state
 * names, reply codes, event texts and diagnostic lines. Panics are collected as texts instead of
 * ending the run, so refusals can be compared in exact order. A few tests without the engine
 * fixture check index limits, the bound of the condition table and the registered signal types.
 */
#include "DiagBuffer.h"
#include "EngineTestSupport.h"
#include "GPInfoSignal.h"
#include "GenericUtils.h"
#include "InstructionSignal.h"
#include "Parser.h"
#include "RBERegistrationSignal.h"
#include "RegisterNotReadyBitSig.h"
#include "RegisterStartFilterSig.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateConfigSignal.h"
#include "StateMachine.h"
#include "TokenActionRegistrationSignal.h"
#include "UserConds.h"
#include "UserCondsRegistrationSignal.h"
#include "OSUtilProcessInfo.h"
#include "SignalRegistry.h"
#include "SignalType.h"

#include <algorithm>
#include <memory>

namespace
{
State* stateOf(const char* name, int32_t kind, std::initializer_list<int32_t> mask)
{
    auto* state = new State(name);
    state->setConditions(kind, mask);
    return state;
}

// The order of the list is the order of the states in the machine, and it matters in two ways: the
// first state whose conditions hold becomes the current one, and a state's place gives its bit in
// the reachable mask. A state without conditions therefore belongs at the end, as the fallback.
StateMachine* machineOf(const char* name, std::initializer_list<State*> states)
{
    auto* machine = new StateMachine(name);
    for (State* state : states)
        machine->addState(state);
    return machine;
}

// The states and the condition set that the common registrations build on, and, registered through
// them, a reset filter (condition 24), a leak permanent error (condition 5) and a leak not-ready entry.
class CommonRegistrationTest : public EngineTest
{
protected:
    // The registrations are sent before any test calls start(), since one that arrives after the
    // registration phase is a panic. The machines come first because the later calls for "Reset"
    // and "Leak" add to them by name.
    CommonRegistrationTest()
    {
        inBlock([this] {
            // While condition 1 is clear FilterStartup does not hold and FilterIdle does, so the
            // tests, which never set condition 1, begin in FilterIdle.
            toController(new STMRegistrationSignal(machineOf(
                "Filter", {stateOf("FilterStartup", State::allTrue, {1}), stateOf("FilterIdle", State::allFalse, {1})})));
            // NoPermanentError has an empty mask and so holds at any time. It is current only
            // because PermanentError, listed before it, does not hold.
            toController(new STMRegistrationSignal(machineOf(
                "PermanentErrorMachine",
                {stateOf("PermanentError", State::oneTrue, {22}), stateOf("NoPermanentError", State::allTrue, {})})));
            toController(new STMRegistrationSignal(machineOf(
                "HostReadyMachine", {stateOf("HostNotReady", State::oneTrue, {73}), new State("HostReady")})));
            notReadyLog = new DiagBuffer("NRDY", "%d, %d, %s, %u, %u, %u, %u, %u");
            // The four numbers are the events that carry the four 32-bit words of the active map:
            // 10180 for entries 0 to 31, 10181 for 32 to 63 and so on.
            auto* notReady = new UserCondsRegistrationSignal("NrdyConds", notReadyLog, 10180, 10181, 10182, 10183);
            notReady->addConditionAt(0, 73, "host not ready");
            toController(notReady);
            // The numbers after the name are the condition, the reply code of a refused request
            // and the event to report: condition 24 gives reply 711 and event V151. The permanent
            // error below follows the same pattern with 5, 701 and 150.
            GenericUtils::RegisterFilterDefault("Reset", 24, 711, 151);
            GenericUtils::RegisterPermanentErrorDefault("Leak", 5, 701, 150);
            GenericUtils::RegisterNotReadyCondition("Leak", 5, 8, 8);
            toController(new TokenActionRegistrationSignal(12, 12, ""));
            toController(new TokenActionRegistrationSignal(14, 14, ""));
        });
    }
    // The names and bits of the states of the machine that hold now.
    std::pair<uint32_t, std::string> reachable(const std::string& machine)
    {
        std::pair<uint32_t, std::string> answer;
        // The answer is filled through references to a local variable, so the body has to be
        // finished before this method returns.
        inBlock([&] { EXPECT_TRUE(EventController::queryReachableStates(machine, -1, answer.first, answer.second)); });
        return answer;
    }
    // Conditions add up over several calls, as nothing here clears them; an empty list keeps what
    // was set before. Setting alone leaves the current states as they are. Trigger 99 has no rule
    // in these tests and serves to have the machines calculated again.
    void setAndRecalculate(std::initializer_list<int32_t> set)
    {
        inBlock([set] { EventController::setConditions(set); });
        trigger(99);
    }

    // The buffer of the not-ready set, owned by the set.
    DiagBuffer* notReadyLog = nullptr;
};

TEST_F(CommonRegistrationTest, FiltersGoBeforeFilterIdleInRegistrationOrderAndTheFirstHeldWins)
{
    start();
    // Bits count from the first state: FilterStartup is bit 0, FilterReset bit 1, FilterLeak bit 2
    // and FilterIdle bit 3. At the start only the idle state holds, which gives 0b1000.
    EXPECT_EQ(std::make_pair(0b1000u, std::string("FilterIdle")), reachable("Filter"));
    setAndRecalculate({24, 5});
    // Conditions 24 and 5 add bits 1 and 2, while FilterIdle still holds because condition 1 is
    // clear: 2 + 4 + 8 = 0b1110. Three states are reachable, and the first of them, FilterReset,
    // is current.
    EXPECT_EQ(std::make_pair(0b1110u, std::string("FilterReset,FilterLeak,FilterIdle")), reachable("Filter"));
    EXPECT_EQ("FilterReset", state("Filter"));
    // An unknown machine has no reachable states.
    EXPECT_EQ(std::make_pair(0u, std::string()), reachable("NoSuchMachine"));
}

TEST_F(CommonRegistrationTest, AFilterRefusesTheRequestsOfTriggers12And13AndReportsOn14)
{
    start();
    struct Case
    {
        std::initializer_list<int32_t> set;
        int32_t token;
        int32_t ack;
        int32_t replyCode;
        std::vector<std::string> events;
    };
    // The cases build on each other. Condition 5 stays set when the third case adds 24, and the
    // answer still changes from 701 to 711 because FilterReset stands before FilterLeak. The last
    // case sets nothing new, so FilterReset is still current: token 14 is accepted and yet reports
    // V151.
    const Case cases[] = {
        {{}, 12, 1, 0, {}},
        {{5}, 12, 0, 701, {"V150,0"}},
        {{24}, 12, 0, 711, {"V151,0"}},
        {{}, 14, 1, 0, {"V151,0"}},
    };
    for (const Case& each : cases)
    {
        setAndRecalculate(each.set);
        // Drops the events caused by the change of conditions, so that what is taken after the
        // command belongs to the command.
        events.Take();
        SignalHandle<TotabSignal> answer = command(new TotabSignal(each.token));
        ASSERT_TRUE(answer);
        EXPECT_EQ(each.ack, answer->getAck()) << each.token;
        EXPECT_EQ(each.replyCode, answer->getReplyCode()) << each.token;
        std::vector<std::string> reported;
        // The words of the not-ready set are also 'V' events, numbered 10180 to 10183, and are
        // left out here by their common prefix.
        for (const std::string& event : events.Take())
            if (event[0] == 'V' && event.rfind("V1018", 0) != 0)
                reported.push_back(event);
        EXPECT_EQ(each.events, reported) << each.token;
    }
}

// Condition 5 is in none of the masks given to the fixture's machines, which name 22 and 73.
// PermanentError and HostNotReady can become current here only because the "Leak" registrations
// added condition 5 to those existing states.
TEST_F(CommonRegistrationTest, APermanentErrorAndANotReadyConditionMergeIntoTheRegisteredStates)
{
    start();
    EXPECT_EQ("NoPermanentError", state("PermanentErrorMachine"));
    EXPECT_EQ("HostReady", state("HostReadyMachine"));
    setAndRecalculate({5});
    EXPECT_EQ("PermanentError", state("PermanentErrorMachine"));
    EXPECT_EQ("HostNotReady", state("HostReadyMachine"));
    EXPECT_EQ("FilterLeak", state("Filter"));
}

TEST_F(CommonRegistrationTest, TheNotReadySetReportsItsWordsNamesAndChanges)
{
    start();
    setAndRecalculate({5});
    inBlock([] {
        UserConds& table = UserConds::instance();
        const int32_t handle = table.getHandle("NrdyConds");
        EXPECT_NE(0, handle);
        // Entry 8 lies in word 0 at bit 8, value 256. Its summary bit was also registered as 8, so
        // the summary mask has the same value.
        EXPECT_EQ(1u << 8, table.getActiveWord(handle, 0));
        EXPECT_EQ(0u, table.getActiveWord(handle, 1));
        EXPECT_EQ(1u << 8, table.getSummaryMask(handle));
        EXPECT_EQ("Leak", table.getActiveNames(handle));
        // Handle 0 stands for no set: the lookup of an unknown name returns it, and queries with
        // it give an empty result instead of failing.
        EXPECT_EQ(0, table.getHandle("NoSuchSet"));
        EXPECT_EQ(0u, table.getSummaryMask(0));
        EXPECT_EQ("", table.getActiveNames(0));
    });
    std::vector<std::string> words;
    // No events were taken since the start, so a list of exactly four words also shows that the
    // start itself reported none.
    for (const std::string& event : events.Take())
        if (event.rfind("V1018", 0) == 0)
            words.push_back(event);
    // The first update reports all four words; later ones only the word that changed. Each replaces the
    // kept copy of its word for the controllers that connect later.
    EXPECT_EQ((std::vector<std::string>{"V10180,256 mode 2", "V10181,0 mode 2", "V10182,0 mode 2", "V10183,0 mode 2"}),
              words);
    // Condition 73 belongs to entry 0, so word 0 grows from 256 to 257 and the other three words
    // stay at 0.
    setAndRecalculate({73});
    const std::vector<std::string> lines = diag.entries("NRDY");
    ASSERT_EQ(2u, lines.size());
    // The words are printed from the highest down, so word 0 comes last of the four. The
    // comparison is by prefix and stops before the fifth number.
    EXPECT_EQ(0u, lines[0].rfind("1, 8, Leak, 0, 0, 0, 256, ", 0)) << lines[0];
    EXPECT_EQ(0u, lines[1].rfind("1, 0, host not ready, 0, 0, 0, 257, ", 0)) << lines[1];
    EXPECT_EQ(std::vector<std::string>{"V10180,257 mode 2"}, [&] {
        std::vector<std::string> later;
        for (const std::string& event : events.Take())
            if (event.rfind("V1018", 0) == 0)
                later.push_back(event);
        return later;
    }());
}

// The accepted range is 8 to 95, both ends included. The calls try the two values just outside, 7
// and 96, and then the two limits; exactly two panic texts show that 8 and 95 pass.
TEST(GenericUtilsTest, ANotReadyIndexOutsideTheModulesRangeIsFatal)
{
    PanicRecorder panics;
    GenericUtils::RegisterNotReadyCondition("Low", 40, 7, 7);
    GenericUtils::RegisterNotReadyCondition("High", 40, 96, 0);
    GenericUtils::RegisterNotReadyCondition("First", 40, 8, 8);
    GenericUtils::RegisterNotReadyCondition("Last", 40, 95, 0);
    EXPECT_EQ((std::vector<std::string>{"GenericUtils::RegisterNotReadyCondition",
                                        "GenericUtils::RegisterNotReadyCondition"}),
              panics.Texts());
}

TEST(UserCondsRegistrationSignalTest, IndexedEntriesPadTheListAndRefuseAPlaceInUse)
{
    PanicRecorder panics;
    UserCondsRegistrationSignal signal("Set", nullptr, 0, 0, 0, 0);
    signal.addConditionAt(2, 30, "two");
    signal.addConditionAt(40, 31, "forty", 35);
    signal.addConditionAt(2, 32, "again");
    signal.addConditionAt(33, 33, "no bit");
    signal.addConditionAt(128, 34, "outside");
    // Position 40 stretches the list to 41 entries, and the gaps are filled with entries of
    // condition 0. The refused position 128 must not stretch it further.
    ASSERT_EQ(41u, signal.getEntries().size());
    EXPECT_TRUE(signal.isIndexed());
    EXPECT_EQ(0u, signal.getEntries()[0].condition);
    // Without a summary bit of its own an entry below 32 uses its position. Position 33 has no
    // such default and is refused, while position 40 is taken because 35 was given.
    EXPECT_EQ(2, signal.getEntries()[2].summaryBit);
    EXPECT_EQ(35, signal.getEntries()[40].summaryBit);
    EXPECT_EQ((std::vector<std::string>{"UserConditions: position is already in use. Not allowed.",
                                        "no position in 1st 32 bits set for condition > 32",
                                        "UserConditions: position out of range. Not allowed."}),
              panics.Texts());
}

// A set holds 128 entries, one bit each in its active map: an entry beyond, appended to a registration or
// given to the table in one list or in two, is refused and left out; those within still report.
TEST(UserCondsBoundTest, EntriesBeyondTheActiveMapAreRefusedAndLeftOut)
{
    PanicRecorder panics;
    UserCondsRegistrationSignal signal("Set", nullptr, 0, 0, 0, 0);
    for (uint32_t condition = 1; condition <= UserConds::MAX_ENTRIES + 1; ++condition)
        signal.addCondition(condition, "appended");
    EXPECT_EQ(UserConds::MAX_ENTRIES, signal.getEntries().size());

    ControllerBlock block("UserCondsBound");
    block.run([] {
        const std::vector<UserCondEntry> many(UserConds::MAX_ENTRIES + 1, UserCondEntry{7, 0, "seven"});
        UserConds& table = UserConds::instance();
        table.createSet("OneList", many, nullptr, {});
        // The 129 entries are split into 100 and 29. Either part would fit alone, so the bound has
        // to be checked against the total the set already holds.
        table.createSet("TwoLists", {many.begin(), many.begin() + 100}, nullptr, {});
        table.append("TwoLists", {many.begin() + 100, many.end()});
        Conditions conditions;
        conditions.set(7);
        table.update(conditions);
        for (const char* name : {"OneList", "TwoLists"})
        {
            const int32_t handle = table.getHandle(name);
            for (uint32_t word = 0; word < 4; ++word)
                EXPECT_EQ(0xFFFFFFFFu, table.getActiveWord(handle, word)) << name << " word " << word;
            const std::string names = table.getActiveNames(handle);
            // 128 names are joined by 127 commas.
            EXPECT_EQ(UserConds::MAX_ENTRIES - 1, static_cast<size_t>(std::count(names.begin(), names.end(), ',')))
                << name;
        }
    });
    // One text for each place that refuses the 129th entry: the registration, the single list and
    // the appended list.
    EXPECT_EQ(std::vector<std::string>(3, "UserConditions: position out of range. Not allowed."), panics.Texts());
}

// Registrations that cannot be prepared: every one is reported, and the controller still starts.
class FatalPreparationTest : public EngineTest
{
};

TEST_F(FatalPreparationTest, MissingStatesAndReceiversAreFatalAtPreparation)
{
    inBlock([] {
        toController(new STMRegistrationSignal(machineOf("Machine", {new State("Here")})));
        auto* unknownTrue = new RuleBaseEntry(1);
        unknownTrue->insertTrueState("Nowhere");
        toController(new RBERegistrationSignal(unknownTrue));
        auto* unknownFalse = new RuleBaseEntry(2);
        unknownFalse->insertFalseState("Elsewhere");
        toController(new RBERegistrationSignal(unknownFalse));
        // The state "Here" exists, so this rule fails on its receiver alone.
        auto* noReceiver = new RuleBaseEntry(3);
        noReceiver->insertTrueState("Here");
        noReceiver->addAction(new SendInternalEvent("MissingProcess", 1, 0, 'x'));
        toController(new RBERegistrationSignal(noReceiver));
        State* entered = stateOf("Entered", State::allTrue, {7});
        entered->addEntryAction(new SendInternalEvent("MissingReceiver", 2, 0, 'x'));
        toController(new StateConfigSignal("Machine", "Here", entered));
    });
    start();
    // Rules are prepared before machines, and a failure among the rules does not keep the machines
    // from being prepared: the missing receiver of the entry action is still reported after the
    // rules' closing text.
    EXPECT_EQ((std::vector<std::string>{
                  "EVC: RBE insertTrueState - state must exist. state= Nowhere",
                  "EVC: RBE insertFalseState - state must exist. state= Elsewhere",
                  "EVC: error. ActionSendInternalEvent: process not found. name=MissingProcess",
                  "EVC: error. call to RBEs prepare() failed.",
                  "EVC: error. ActionSendInternalEvent: process not found. name=MissingReceiver",
                  "EVC: error. call to STMs prepare() failed.",
              }),
              panics.Texts());
}

TEST_F(FatalPreparationTest, AFilterWithoutAFilterMachineStopsAtItsRules)
{
    inBlock([] { GenericUtils::RegisterFilterDefault("Lonely", 30, 1, 2); });
    start();
    // Three rules name the state FilterLonely, which was never added to a machine, and each gives
    // one text. The closing text about prepare() is absent, so missing states alone do not cause
    // it.
    EXPECT_EQ(std::vector<std::string>(3, "EVC: RBE insertTrueState - state must exist. state= FilterLonely"),
              panics.Texts());
}

TEST_F(FatalPreparationTest, ALateRegistrationIsFatalAndOnceThePanicReturnsTakenAndPreparedAsATimelyOne)
{
    start();
    int32_t sender = 0;
    inBlock([&] {
        // The panic text names the process that sent the registration, so the id is read inside
        // the block that sends.
        sender = OSUtil::GetCurrentPid();
        toController(new STMRegistrationSignal(machineOf("Late", {stateOf("LateOn", State::allTrue, {2}),
                                                                  new State("LateState")})));
        // Prepared when taken, the rule fires only in its state.
        auto* entry = new RuleBaseEntry(5);
        entry->addAction(new SetCondition(2));
        entry->insertTrueState("LateState");
        toController(new RBERegistrationSignal(entry));
    });
    // Condition 2 is still clear, so LateState is current and the rule fires. It sets condition 2,
    // which makes LateOn, the earlier state, current; at the second trigger the rule's state no
    // longer holds.
    trigger(5);
    EXPECT_EQ("2", conditions());
    EXPECT_EQ("LateOn", state("Late"));
    trigger(5);
    char pid[9];
    snprintf(pid, sizeof pid, "%08x", static_cast<unsigned>(sender));
    EXPECT_EQ((std::vector<std::string>{"EVC: registration of STM after phase INIT_REGISTRATION from pid=0x" + std::string(pid),
                                        "EVC: registration of RBE after phase INIT_REGISTRATION from pid=0x" + std::string(pid)}),
              panics.Texts());
    EXPECT_EQ("2", conditions());
}

// The Parser of the block, made before the block's phases run.
struct ParserHolder
{
    // Held in a base class that is listed before EngineTest, so that the pointer is constructed
    // before the EngineTest constructor receives the function that fills it. As a member of the
    // test class it would be constructed too late.
    std::unique_ptr<Parser> parser;
};

// A block with a Parser: the controller registers the commands it answers itself.
class ParserCommandTest : protected ParserHolder, public EngineTest
{
protected:
    ParserCommandTest()
        : EngineTest([this](InitSignal&) {
              parser = std::make_unique<Parser>();
              parser->Start();
          })
    {
        inBlock([] {
            toController(new STMRegistrationSignal(
                machineOf("LeakSTM", {stateOf("Leak", State::allTrue, {5}), new State("NoLeak")})));
            // A second State object with the name of a registered one: its status value 1 is
            // merged into the state "Leak" of LeakSTM, which is what the query then answers.
            auto* leak = new State("Leak");
            leak->setUserId(1);
            toController(new StateConfigSignal(leak));
            auto* query = new TokenActionRegistrationSignal(11407);
            query->addCondition("LeakSTM");
            toController(query);
        });
        start();
    }
    // The parser is released here, before the EngineTest part is torn down. Left to the holder, it
    // would go last, since bases are destroyed in reverse order.
    ~ParserCommandTest() override { parser.reset(); }

    // Sends the line from the block, because the answer returns to the sending process. The result
    // is "RA" for accepted or "RE" for refused, then the reply code and text; it stays "no answer"
    // if nothing arrives within the bound.
    std::string ask(const std::string& line)
    {
        std::string result = "no answer";
        inBlock([&] {
            OSUtil::Send(new InstructionSignal(line), Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
            if (answer)
                result = std::string(answer->isAccepted() != 0 ? "RA " : "RE ") + std::to_string(answer->getReplyCode()) +
                         " " + answer->getReplyText();
        });
        return result;
    }
};

TEST_F(ParserCommandTest, TheLeakQueryReachesTheControllerThroughTheParser)
{
    EXPECT_EQ("RA 0 ACT:GLEAK 0", ask("ACT:GLEAK?"));
    inBlock([] { EventController::setConditions({5}); });
    trigger(99);
    EXPECT_EQ("RA 0 ACT:GLEAK 1", ask("ACT:GLEAK?"));
}
}  // namespace

// The requests for a module's own not-ready entry and start filter are known by name before main and
// carry their numbers to the process that registers them.
TEST(ModuleRegistrationSignalTest, TheNotReadyBitAndStartFilterRequestsAreRegisteredByNameAndKeepTheirNumbers)
{
    const std::string listing = SignalRegistry::instance().list(0);
    for (const SignalType* type : {&RegisterNotReadyBitSig::classType(), &RegisterStartFilterSig::classType()})
    {
        SCOPED_TRACE(type->getName());
        // The line break at the end of the searched text keeps a longer name with the same
        // beginning from matching.
        EXPECT_NE(std::string::npos, listing.find(std::to_string(type->getClassId()) + " - " + type->getName() + "\n"));
    }
    EXPECT_STREQ("RegisterNotReadyBitSig", RegisterNotReadyBitSig::classType().getName());
    EXPECT_STREQ("RegisterStartFilterSig", RegisterStartFilterSig::classType().getName());

    // Held through the base pointer so that signalCast has to tell the types apart: the matching
    // type gives the object, the other one a null pointer. Pointers obtained this way end with
    // free().
    SigBase* notReady = new RegisterNotReadyBitSig(9);
    const auto* bit = signalCast<RegisterNotReadyBitSig>(notReady);
    EXPECT_TRUE(bit != nullptr && bit->getNotReadyBit() == 9);
    EXPECT_EQ(nullptr, signalCast<RegisterStartFilterSig>(notReady));
    notReady->free();

    SigBase* filter = new RegisterStartFilterSig(38002, 38003, 10);
    const auto* start = signalCast<RegisterStartFilterSig>(filter);
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(38002, start->getReplyCode());
    EXPECT_EQ(38003, start->getEventNumber());
    EXPECT_EQ(10, start->getFilterBit());
    filter->free();
}
