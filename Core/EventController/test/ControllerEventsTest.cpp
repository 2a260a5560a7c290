/*
 * Runs a real EventController in a block of its own and checks what it does from outside: the
 * events that reach the block's event target, the answers to requests and queries, its trace
 * buffers and the lines of its shell dumps. Most tests use the fixture's single machine, whose
 * state depends on condition 1. The controller works on another thread, so tests wait for a number
 * of events, settle the block or poll before they compare.
 */
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "EntryLog.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FileSystemForcedLines.h"
#include "GPInfoSignal.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "STMRegistrationSignal.h"
#include "SignalHandle.h"
#include "State.h"
#include "StateEventSignal.h"
#include "StateMachine.h"
#include "TraceServerCommands.h"
#include "TriggerSignal.h"
#include "WaitUntil.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What the hardware services would answer for the block's non-volatile memory.
std::atomic<bool> freshStorage{false};
// Handed to the controller as its cold start query. The flag is atomic because the test thread
// writes it while the controller may read it.
bool storageIsFresh()
{
    return freshStorage.load();
}

// A started controller whose block has an event target that records what reaches it ("S136,0 sock 5",
// "E4711,3 to 0 mode 0"), and one machine: "Starting" while condition 1 is set (event 136), else "Ready"
// (event 137).
class ControllerEventsTest : public ::testing::Test
{
protected:
    // The machine is registered before the phases run, since the controller takes its
    // registrations in PHASE_PREPARE.
    ControllerEventsTest()
        : block("ControllerEventsBlock", {}, [](const EventSignal& event) {
              const std::string text = EventTargetRecorder::Text(event);
              // A state event is addressed to a socket, so its text ends there, without target and
              // mode.
              if (auto* state = signalCast<const StateEventSignal>(&event))
                  return text + " sock " + std::to_string(state->getSocketId());
              // "unstamped" appears only for an event whose time is 0, so each expected text
              // without it also checks that the event was stamped.
              return text + " to " + std::to_string(event.getTarget()) + (event.isTargetExcluded() ? " excluded" : "") +
                     " mode " + std::to_string(event.getMode()) + (event.getTime() != 0 ? "" : " unstamped");
          })
    {
        block.run([this] {
            auto* machine = new StateMachine("StartMachine");
            auto* starting = new State("Starting");
            startId = starting->getId();
            starting->setConditions(State::allTrue, {1, 0});
            starting->setStateEvent(136, 0, true);
            auto* ready = new State("Ready");
            ready->setStateEvent(137, 0, true);
            machine->addState(starting);
            machine->addState(ready);
            OSUtil::Send(new STMRegistrationSignal(machine), EventController::getEventControllerPid());
        });
        block.runPhases(EventController::PHASE_PREPARE);
    }

    // The id of the state "Starting".
    int32_t startingId() const { return startId; }
    // The request, answered by the controller: "<object word> <text>".
    std::string request(int32_t value, int32_t socket, const std::string& text = "")
    {
        // Stays as it is when nothing comes back within the bound. Sending and receiving run in
        // the same block process, because the answer returns to the sender.
        std::string answer = "no answer";
        block.run([&] {
            OSUtil::Send(new GPInfoSignal(value, socket, text), EventController::getEventControllerPid());
            SignalHandle<GPInfoSignal> back = ReceiveSignal<GPInfoSignal>(WAIT_UNTIL_BOUND_MS);
            // The space is always added, so an answer without text reads "0 ".
            if (back != nullptr)
                answer = std::to_string(back->getProcess()) + " " + back->getText();
        });
        return answer;
    }
    // The events that reached the target since the last call, once count have.
    std::vector<std::string> take(size_t count) { return block.events().Take(count); }

    // Declared before the block, so it is built first and destroyed last and covers the block's
    // whole lifetime. diag needs the block's id and has to follow it.
    PanicRecorder panics;
    int32_t startId = 0;
    ControllerBlock block;
    DiagTestReceiver diag{block.id()};
};

TEST_F(ControllerEventsTest, StartUpStateAndStateEventsAnswerTheEventUnitsRequests)
{
    // The request comes back without text; what was asked for arrives as events, which take(2)
    // collects below in the order of the two requests.
    EXPECT_EQ("0 ", request(EventController::REQUEST_STARTUP_STATE, 0));
    EXPECT_EQ("5 ", request(EventController::REQUEST_STATE_EVENTS, 5));
    EXPECT_EQ((std::vector<std::string>{"C10,0 to 0 mode 0", "S137,0 sock 5"}), take(2))
        << "no condition 1: start-up is done; the current state's event for the socket";
    EXPECT_EQ("0 Ready", request(EventController::QUERY_CURRENT_STATE, 0, "StartMachine"));
    // An unknown machine is still answered, but with an empty name.
    EXPECT_EQ("0 ", request(EventController::QUERY_CURRENT_STATE, 0, "NoSuchMachine"));

    block.run([] {
        EventController::setConditions({1});
        EventController::sendTrigger(2);
    });
    // An ordinary event for target 0, not tied to a socket like the S137 above, which answered a
    // request.
    EXPECT_EQ((std::vector<std::string>{"S136,0 to 0 mode 0"}), take(1)) << "the entry event of Starting";
    // The event can arrive before the controller has finished, so the trace buffers are read only
    // after it has settled.
    block.settle();
    EXPECT_EQ((std::vector<std::string>{"2"}), diag.entries("EVCTR"));
    // The first line is the machine's entry into Ready during start-up, before a trigger was sent.
    EXPECT_EQ((std::vector<std::string>{"-no state- => Ready", "Ready => Starting"}),
              diag.entries("EVCCH"));
    EXPECT_EQ("0 ", request(EventController::REQUEST_STARTUP_STATE, 0));
    EXPECT_EQ("0 Starting", request(EventController::QUERY_CURRENT_STATE, 0, "StartMachine"));
    // take(0) does not wait for an event; the request just before it was already answered, so a
    // C10 would have been sent by then.
    EXPECT_TRUE(take(0).empty()) << "condition 1 set: no EC10";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(ControllerEventsTest, EventsOfEveryFormGoStampedToTheEventTargetAndAnErrorFiresTriggerOne)
{
    // Uses four ways to send an event. In the second call the numbers are number, parameter,
    // target and store mode: 10210, 9, 5 and 2 read "V10210,9 to 5 excluded mode 2" below.
    block.run([] {
        EventController::sendError(4711, 3);
        EventController::sendEvent('V', 10210, 9, 5, 2, true);
        EventSignal::sendEvent('F', 12, -1, 0, 1, false);
        EventSignal::send(new EventSignal('S', 13, 0, 4, false));
    });
    EXPECT_EQ((std::vector<std::string>{"E4711,3 to 0 mode 0", "V10210,9 to 5 excluded mode 2", "F12,-1 to 0 mode 1",
                                        "S13,0 to 4 mode 0"}),
              take(4));
    // The list must be exactly 1, so the three events that are not errors fired no trigger. It is
    // polled because the controller handles the error on its own thread.
    EXPECT_TRUE(WaitUntil([&] { return block.controller().getTriggers() == std::vector<int32_t>{1}; }));
}

TEST_F(ControllerEventsTest, ACoreOfType6To8WithFreshStorageReportsItsColdStartWithOneTime)
{
    // Owned outside the block's runs so that it lasts through all rows, but created and destroyed
    // inside the block.
    std::unique_ptr<CoreConfiguration> configuration;
    block.run([&] { configuration = std::make_unique<CoreConfiguration>("ColdStartCore"); });
    EventController::setColdStartQuery(&storageIsFresh);
    struct Case
    {
        int32_t type;
        bool fresh;
        bool reported;
    };
    std::string firstReport;
    // Rows run one after the other on the same controller. Types 6, 7 and 8 report with fresh
    // storage, 4 and 2 do not, and 6 and 8 are repeated with storage that is not fresh.
    for (const Case& row : {Case{6, true, true}, Case{4, true, false}, Case{7, true, true}, Case{6, false, false},
                            Case{2, true, false}, Case{8, true, true}, Case{8, false, false}})
    {
        block.run([&] { CoreConfiguration::Current()->SetType(row.type); });
        freshStorage = row.fresh;
        block.runPhase(EventController::PHASE_COLD_START);
        block.settle();
        // The controller sent what it reports before it answered; the marker follows it.
        block.run([] { EventSignal::sendEvent('F', 1, 0, 0, 0, false); });
        // The marker must come last. For a row without a report it must also be the only event, so
        // an unexpected report is noticed without waiting for a timeout.
        std::vector<std::string> seenNow = take(row.reported ? 2 : 1);
        ASSERT_EQ("F1,0 to 0 mode 0", seenNow.back()) << "type " << row.type;
        seenNow.pop_back();
        if (!row.reported)
        {
            EXPECT_TRUE(seenNow.empty()) << "type " << row.type << " fresh " << row.fresh << ": " << seenNow.front();
            continue;
        }
        ASSERT_EQ(1u, seenNow.size()) << "type " << row.type;
        // The first report is kept as the pattern. Its text includes the parameter, so the reports
        // of types 7 and 8 must repeat the value that type 6 sent.
        if (firstReport.empty())
            firstReport = seenNow.front();
        EXPECT_EQ(firstReport, seenNow.front()) << "type " << row.type << ": the time of the first report";
        // rfind with position 0 tests for a prefix; the parameter after the comma differs from run
        // to run.
        EXPECT_EQ(0u, firstReport.rfind("V10210,", 0)) << firstReport;
        EXPECT_NE(std::string::npos, firstReport.find(" to 0 mode 2")) << firstReport;
    }
    // Rules out a parameter of 0, which the comparisons above would accept if every report had it.
    EXPECT_NE("V10210,0 to 0 mode 2", firstReport);
    // Cleared so that later tests in this program do not run with this test's query.
    EventController::setColdStartQuery(nullptr);
    block.run([&] { configuration.reset(); });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(ControllerEventsTest, TheQueriesAnswerFromAProcessAndNothingElsewhere)
{
    std::string name;
    block.run([&] { name = EventController::queryCurrentStateName("StartMachine"); });
    EXPECT_EQ("Ready", name);
    // Not a process: no answer could reach this thread.
    EXPECT_EQ("", EventController::queryCurrentStateName("StartMachine"));
    // Preset to values the query would hardly produce, to show that a failed query leaves both
    // outputs untouched.
    uint32_t mask = 7;
    std::string names = "kept";
    EXPECT_FALSE(EventController::queryReachableStates("StartMachine", EventController::QUERY_BOUND_MS, mask, names));
    EXPECT_EQ(7u, mask);
    EXPECT_EQ("kept", names);
}

TEST(ControllerQueryTest, BeforeTheRegistrationsAreTakenAQueryAnswersAtOnce)
{
    ControllerBlock block("ControllerQueryBlock");
    // Stops one phase before PHASE_PREPARE, so the controller runs but has not taken its
    // registrations.
    block.runPhases(EventController::PHASE_PREPARE - 1);
    // Both start with the opposite of what is expected, so the checks prove that the queries
    // returned and set them.
    std::string name = "none";
    bool answered = true;
    block.run([&] {
        name = EventController::queryCurrentStateName("StartMachine");
        uint32_t mask = 0;
        std::string names;
        answered = EventController::queryReachableStates("", -1, mask, names);
    });
    EXPECT_EQ("", name);
    EXPECT_FALSE(answered) << "start-up would stop, waiting for a controller that holds the query back";
}

TEST_F(ControllerEventsTest, TheShellDumpsRunOnTheControllersThreadAndElsewhereSayThereIsNone)
{
    block.run([] {
        EventController::setConditions({1, 3, 12});
        EventController::sendTrigger(2);
    });
    // Once the entry event has arrived, the machine has left Ready, and the dumps below show
    // Starting.
    EXPECT_EQ((std::vector<std::string>{"S136,0 to 0 mode 0"}), take(1));
    FileSystemForcedLines lines;
    // The dump's lines, without the shell's echo and reports.
    const auto dumped = [&] {
        std::vector<std::string> kept;
        for (const std::string& line : lines.Get())
            if (line.rfind("Successfully executed", 0) != 0 && line.find("COMMAND TraceServer") == std::string::npos)
                kept.push_back(line);
        return kept;
    };
    // Drops older lines, runs the command in the block and waits for at least count lines, since
    // the controller's thread writes them. The whole output is returned, so surplus lines that
    // have arrived make the comparison fail as well.
    const auto dump = [&](const std::string& call, size_t count) {
        (void)lines.Take();
        block.run([&] { TraceServerCommands::Execute(call); });
        EXPECT_TRUE(WaitUntil([&] { return dumped().size() >= count; })) << call;
        return dumped();
    };
    // Conditions 3 and 12 are listed although the fixture's machine uses only condition 1.
    EXPECT_EQ((std::vector<std::string>{"EventController Dump Conditions ", "  Conditions true: 1,3,12"}),
              dump("call EVC_ListConds()", 2));
    EXPECT_EQ((std::vector<std::string>{"EventController Dump States",
                                        "EVTC: ---- STM StartMachine              is in STA Starting (id=" +
                                            std::to_string(startingId()) + ")"}),
              dump("call EVC_ListStates()", 2));
    const std::vector<std::string> machine = dump("call EVC_ShowSTM( Start* )", 10);
    ASSERT_EQ(10u, machine.size());
    EXPECT_EQ("EventController Dump State-Machine( Start* )", machine[0]);
    // Only the beginning is compared, because the test does not know the machine's id.
    EXPECT_EQ(0u, machine[1].rfind("STM StartMachine id=", 0)) << machine[1];
    // The asterisks mark the current state; Ready has blanks in their place.
    EXPECT_EQ("*** STA Starting id=" + std::to_string(startingId()), machine[2]);
    EXPECT_EQ("       allTrue:  1", machine[3]);
    EXPECT_EQ("       entryActions: SendStateEvent", machine[4]);
    EXPECT_EQ("       stateEvent: ES136 0   =entryAction", machine[5]);
    EXPECT_EQ(0u, machine[6].rfind("    STA Ready id=", 0)) << machine[6];
    EXPECT_EQ("       entryActions: SendStateEvent", machine[7]);
    EXPECT_EQ("       stateEvent: ES137 0   =entryAction", machine[8]);
    EXPECT_EQ(std::string(64, '-'), machine[9]);

    // Outside any block: no controller.
    (void)lines.Take();
    // Called directly on the test's thread, which belongs to no block. The reply is there when the
    // call returns, so nothing is polled.
    TraceServerCommands::Execute("call EVC_ListConds()");
    EXPECT_EQ(std::vector<std::string>{"no EventController in block"}, dumped());
}
}  // namespace
