/*
 * Drives the leak sensor process inside a simulated core and checks the triggers it sends, the
 * machine states that follow, its refusals and its command replies. The base fixture builds the
 * core with two sensors and expires the poll timer by hand, so a test sets a sensor's result,
 * calls Poll and then reads triggers and states. The derived fixture adds a process under whose
 * pid commands are sent and which collects the answers. Signals are handled outside the test's own
 * thread, so shared values are atomic or locked, and a test waits for an effect before it reads
 * it.
 */
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "DQNClientSignals.h"
#include "EventController.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "LeakSensorMaker.h"
#include "LeakSensorProcess.h"
#include "ManualTimers.h"
#include "ParElemKinds.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "ServiceSlot.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace
{
// A sensor whose result the test sets; it counts its evaluations and the condensate events it is given.
class TestSensor : public LeakSensor
{
public:
    explicit TestSensor(const char* name) { setName(name); }
    bool evaluate() override
    {
        ++evaluations;
        return leak;
    }
    void handleEvent(EventSignal& signal) override { lastEvent = signal.getEventId(); }

    // Atomic because the leak process evaluates and notifies the sensor while the test body sets
    // and reads these fields.
    std::atomic<bool> leak{false};
    std::atomic<int> evaluations{0};
    std::atomic<int32_t> lastEvent{0};
};

// A module core (type 4) with a real event controller, recording stand-ins for the parser, the raw-data
// processes and the remote interface, and a leak process with sensors in slots 0 and 2. The core has no
// non-volatile memory: the permanent flags start cleared.
class LeakSensorProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start-up itself sends triggers; taking them here makes the first takeTriggers of a test
        // return only what that test caused.
        core.runPhases(6);
        (void)core.takeTriggers();
    }
    void TearDown() override
    {
        // The process is killed and waited for before it is deleted, so the object does not vanish
        // while its process still runs in it.
        core.run([&] {
            (void)OSUtil::KillProcess(process->GetPid(), OSUtil::WAIT_INFINITE);
            process.reset();
            configuration.reset();
        });
    }
    void Poll()
    {
        // The poll timer is taken to be the newest one. A timer started after it by the process
        // under test would make Poll send the wrong expiry.
        const ManualTimers::Timer poll = timers.Timers().back();
        OSUtil::Send(new TimeOverSignal(poll.cookie, poll.handle, poll.timeMs, 1), process->GetPid());
        // The process has polled once an event sent after the expiry has reached the sensors.
        const int32_t marker = 99999 - markers++;
        // The event is queued behind the expiry, and its marker differs in each call (99999, then
        // 99998, and so on), so an event of an earlier Poll cannot end the wait.
        OSUtil::Send(new EventSignal('x', marker, 0, 0, false), process->GetPid());
        EXPECT_TRUE(WaitUntil([&] { return plane->lastEvent == marker; }));
    }
    std::string StateOf(int32_t slot)
    {
        // Without settling first, the name could be read while a trigger is still on its way to
        // the machine.
        core.settle();
        return core.controller().getCurrentStateName("LeakSensorSTM" + std::to_string(slot));
    }

    PanicRecorder panics;
    ManualTimers timers;
    RecordingProcess parserProcess;
    ScopedProcess parser{parserProcess, "Parser"};
    RecordingProcess rawTimerProcess;
    ScopedProcess rawTimer{rawTimerProcess, "RawDataTimerProcess"};
    RecordingProcess rawManagerProcess;
    ScopedProcess rawManager{rawManagerProcess, "RawDataManagerProcess"};
    RecordingProcess remoteProcess;
    ScopedProcess remote{remoteProcess, "DQNProcess"};
    // Declared before core, whose callback fills them: members are destroyed in reverse order, so
    // the core goes first while everything its callback refers to still exists.
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<LeakSensorProcess> process;
    // The tests keep these pointers to steer the sensors after registerSensorAt has handed them to
    // the process; the fixture itself does not delete them.
    TestSensor* plane = new TestSensor("LeakPlane");
    TestSensor* external = new TestSensor("External");
    int32_t markers = 0;
    // The order in the callback matters: the type and the pids of the four recording processes are
    // set before the leak process is made, and both sensors are registered before it starts, so
    // its first poll already finds them.
    ControllerBlock core{"LeakCore", [&](InitSignal& init) {
                             configuration = std::make_unique<CoreConfiguration>("LeakCore");
                             configuration->SetType(4);
                             for (const auto& [name, pid] : {std::pair{"Parser", parser.pid},
                                                             std::pair{"RawDataTimerProcess", rawTimer.pid},
                                                             std::pair{"RawDataManagerProcess", rawManager.pid},
                                                             std::pair{"DQNProcess", remote.pid}})
                                 init.setPid(name, pid);
                             process = std::make_unique<LeakSensorProcess>();
                             process->registerSensorAt(0, plane);
                             process->registerSensorAt(2, external);
                             process->Start();
                             process->Start();
                         }};
};

TEST_F(LeakSensorProcessTest, ItRegistersItsRowsMachinesAndItselfWithTheRemoteInterface)
{
    // The registrations arrive from another process, so the test waits for the counts before it
    // looks at what was received.
    EXPECT_TRUE(parserProcess.WaitForCount(12));
    EXPECT_TRUE(remoteProcess.WaitForCount(1));
    EXPECT_EQ(DQNClientRegSig::classId(), remoteProcess.Received().front().classId);
    for (int32_t slot = 0; slot < LeakSensorProcess::SLOT_COUNT; ++slot)
        EXPECT_EQ("LeakSensorNoLeak" + std::to_string(slot), StateOf(slot));
    // Phase 6 announced every slot's permanent flag as off; polling runs every 100 ms.
    ASSERT_FALSE(timers.Timers().empty());
    EXPECT_EQ(LeakSensorProcess::POLL_MS, timers.Timers().back().timeMs);
    EXPECT_EQ(-1, timers.Timers().back().repetition);
    // A report of the remote interface adds no sensor.
    OSUtil::Send(new DQNClientInfoSig(DQNClientInfoKind::DEVICE_CAME, "P5102K", "", ""), process->GetPid());
    // The marker event of this poll is sent after the report, so the report has been handled by
    // the time the count is read.
    Poll();
    EXPECT_EQ(1, external->evaluations);
}

// Triggers follow a change of the result, not each poll: the second and fourth steps repeat the
// value and expect an empty list. For slot 2 a leak gives 101 and 110 and its end gives 150 and
// 159. takeTriggers empties the list, so each step sees only its own.
TEST_F(LeakSensorProcessTest, AChangedResultIsReportedOnceAndTheMachineFollowsIt)
{
    const struct
    {
        bool leak;
        std::vector<int32_t> triggers;
        const char* state;
    } steps[] = {
        {true, {101, 110}, "LeakSensorLeak2"},
        {true, {}, "LeakSensorLeak2"},
        {false, {150, 159}, "LeakSensorNoLeak2"},
        {false, {}, "LeakSensorNoLeak2"},
    };
    for (const auto& step : steps)
    {
        external->leak = step.leak;
        Poll();
        EXPECT_EQ(step.triggers, core.takeTriggers()) << step.state;
        EXPECT_EQ(step.state, StateOf(2));
    }
    // Both sensors are evaluated in each poll, whether their result changed or not: four steps,
    // four evaluations.
    EXPECT_EQ(4, external->evaluations);
    EXPECT_EQ(4, plane->evaluations);
}

TEST_F(LeakSensorProcessTest, ADisabledSlotStaysDisabledThroughALeakAndCondensateModeWinsOverTheLeak)
{
    // Slot 3 holds no sensor, but its machine runs all the same. Sending both triggers from one
    // call fixes their order: the leak arrives when the slot is already disabled.
    core.run([] {
        EventController::sendTrigger(LeakSensorProcess::TRIGGER_DISABLE_ON + 3);
        EventController::sendTrigger(LeakSensorProcess::TRIGGER_LEAK + 3);
    });
    EXPECT_EQ("LeakSensorDisabled3", StateOf(3));
    core.run([] { EventController::sendTrigger(LeakSensorProcess::TRIGGER_DISABLE_OFF + 3); });
    // The leak was remembered while the slot was disabled; otherwise the machine would now be in
    // its no-leak state.
    EXPECT_EQ("LeakSensorLeak3", StateOf(3));
    // Condensate mode on slot 0 goes to the sensor as internal event 84.
    core.run([] { EventController::sendTrigger(213); });
    EXPECT_TRUE(WaitUntil([&] { return plane->lastEvent == 84; }));
    // The base number alone addresses slot 0. The event was awaited first, so the leak surely
    // comes after condensate mode has begun.
    core.run([] { EventController::sendTrigger(LeakSensorProcess::TRIGGER_LEAK); });
    EXPECT_EQ("LeakSensorCondensate0", StateOf(0));
}

TEST_F(LeakSensorProcessTest, ARegistrationOutsideTheFreeSlotsIsRefused)
{
    // Only texts added from here on are compared, so earlier panics cannot disturb the result.
    const size_t before = panics.Texts().size();
    // Two different refusals with the same text: slot 2 is taken by the fixture's sensor, and slot
    // 8 lies beyond the last slot, 7.
    process->registerSensorAt(2, new TestSensor("Again"));
    process->registerSensorAt(8, new TestSensor("Beyond"));
    // With slots 0 and 2 taken, six of eight are free. These six registrations fill them without a
    // text, so the ninth sensor is the first to find no place.
    for (int i = 0; i < 6; ++i)
        process->registerSensor(new TestSensor("More"));
    process->registerSensor(new TestSensor("Ninth"));
    const std::vector<std::string> texts = panics.Texts();
    EXPECT_EQ((std::vector<std::string>{"Invalid hardware id!", "Invalid hardware id!", "Too many leak sensors!"}),
              std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()));
}

// What follows the slot in a command's syntax: its value, a query's output, or nothing ("~LKWU").
enum class Value
{
    INPUT,
    OUTPUT,
    NONE
};

// A command of the leak process as the parser makes it: the optional slot, then its value.
TotabSignal* Command(int32_t token, std::optional<int32_t> slot, Value kind, int32_t value = 0)
{
    auto* command = new TotabSignal(token);
    // An omitted slot still occupies argument 0, with the value 0 and marked as not given, so the
    // value is argument 1 in both forms. Slot 2 with value 1 makes the chain 2, 1; no slot with
    // value 1 makes 0 (not given), 1.
    auto first = std::make_unique<ParElemInt>(slot.value_or(0), ParElem::DIR_INOUT, true, 0, false);
    first->setGiven(slot.has_value());
    if (kind != Value::NONE)
        first->setNext(std::make_unique<ParElemInt>(value, kind == Value::OUTPUT ? ParElem::DIR_OUT : ParElem::DIR_INOUT,
                                                    false, 0, false));
    command->setArgList(std::move(first));
    return command;
}

// "LEAK:SENSORS?" as the parser makes it: eight text outputs.
TotabSignal* SensorListQuery()
{
    auto* command = new TotabSignal(LeakSensorProcess::TOKEN_SENSORS_QUERY);
    std::unique_ptr<ParElem> chain;
    // Points at the empty link to be filled next: first the head of the chain, then the link of
    // the element just made. The elements are thus appended in order without a special case for
    // the first.
    std::unique_ptr<ParElem>* slot = &chain;
    for (int i = 0; i < LeakSensorProcess::SLOT_COUNT; ++i)
    {
        *slot = std::make_unique<ParElemStr>("", ParElem::DIR_OUT, false, 0, false);
        slot = &(*slot)->nextSlot();
    }
    command->setArgList(std::move(chain));
    return command;
}

// What came back of a command: acknowledge, reply code and the value or the texts.
struct Reply
{
    int32_t ack = -1;
    int32_t replyCode = 0;
    std::string value;
    bool operator==(const Reply&) const = default;
};

// GoogleTest finds this function by its name and uses it to print both replies when a comparison
// fails.
void PrintTo(const Reply& reply, std::ostream* out)
{
    *out << "ack " << reply.ack << " code " << reply.replyCode << " value " << reply.value;
}

class LeakSensorCommandTest : public LeakSensorProcessTest
{
protected:
    LeakSensorCommandTest()
    {
        // Runs in the reply process for each answered command. Everything needed is copied into
        // the Reply before the command is freed, and only the list itself is touched under the
        // lock.
        repliesProcess.onSignal = [this](SigBase* signal) {
            auto* command = signalCast<TotabSignal>(signal);
            Reply reply{command->getAck(), command->getReplyCode(), ""};
            // Argument 0 is normally the slot, so the values start at 1. A command without a value
            // has one argument and leaves the text empty.
            for (int32_t i = 1; i < command->paramCount(); ++i)
                reply.value += (i > 1 ? "|" : "") + std::string(command->argType(i) == ParElem::TYPE_STR
                                                                     ? command->getStr(static_cast<uint32_t>(i), 0)
                                                                     : std::to_string(command->getInt(static_cast<uint32_t>(i), 0)));
            // The sensor list has no slot, so its argument 0 is a text as well and goes in front.
            // With sensors in slots 0 and 2 the loop yields "|External|||||", and this step makes
            // it "LeakPlane||External|||||".
            if (command->argType(0) == ParElem::TYPE_STR)
                reply.value = std::string(command->getStr(0, 0)) + "|" + reply.value;
            command->free();
            std::lock_guard<std::mutex> guard(lock);
            replies.push_back(reply);
        };
    }
    Reply Ask(TotabSignal* command)
    {
        // The count is taken before the command is sent. Taken afterwards, it could already
        // include a quick answer, and the wait would look for one more that does not come.
        size_t before = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            before = replies.size();
        }
        // Sent under the pid of the reply process, which is where the answer then arrives.
        OSUtil::SendAs(command, process->GetPid(), repliesScoped.pid);
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return replies.size() > before;
        }));
        std::lock_guard<std::mutex> guard(lock);
        // The newest reply belongs to this command only because one command is under way at a
        // time; Ask must not be called in parallel.
        return replies.back();
    }

    // Declared before the reply process, so the lock and the list outlive the callback that uses
    // them.
    std::mutex lock;
    std::vector<Reply> replies;
    RecordingProcess repliesProcess;
    ScopedProcess repliesScoped{repliesProcess, "LeakCommandIssuer"};
};

TEST_F(LeakSensorCommandTest, EachCommandAddressesTheGivenSlotOrSlotZeroAndReadsOnlyItsOwnArguments)
{
    using P = LeakSensorProcess;
    // The rows run in order on one process and build on each other: the query of slot 2 reads what
    // the row before it set. A trigger number moves with the slot: the simulated leak on slot 0
    // gives 99 and 108, where the polled leak on slot 2 gives 101 and 110. Refused commands have
    // acknowledge 0, code 502 for the empty slot 5 and 503 for the commands the test sensors do
    // not carry out.
    const struct
    {
        const char* name;
        int32_t token;
        std::optional<int32_t> slot;
        Value kind;
        int32_t value;
        Reply reply;
        std::vector<int32_t> triggers;
    } rows[] = {
        {"an empty slot", P::TOKEN_DISABLE_QUERY, 5, Value::OUTPUT, 0, {0, 502, "0"}, {}},
        {"disable slot 2", P::TOKEN_DISABLE, 2, Value::INPUT, 1, {1, 0, "1"}, {118}},
        {"slot 2 disabled", P::TOKEN_DISABLE_QUERY, 2, Value::OUTPUT, 0, {1, 0, "1"}, {}},
        {"slot 0 not", P::TOKEN_DISABLE_QUERY, std::nullopt, Value::OUTPUT, 0, {1, 0, "0"}, {}},
        {"enable slot 2", P::TOKEN_DISABLE, 2, Value::INPUT, 0, {1, 0, "0"}, {126}},
        {"permanent slot 2", P::TOKEN_PERMANENT, 2, Value::INPUT, 1, {1, 0, "1"}, {134}},
        {"slot 2 permanent", P::TOKEN_PERMANENT_QUERY, 2, Value::OUTPUT, 0, {1, 0, "1"}, {}},
        {"a simulated leak on slot 0", P::TOKEN_SIMULATE_LEAK, std::nullopt, Value::INPUT, 1, {1, 0, "1"}, {99, 108}},
        {"a command of the sensor", P::TOKEN_FIRST + 4, 0, Value::INPUT, 1, {0, 503, "1"}, {}},
        {"the end of the warm-up of slot 2", P::TOKEN_FIRST + 12, 2, Value::NONE, 0, {0, 503, ""}, {}},
        {"the end of the warm-up of slot 0", P::TOKEN_FIRST + 12, std::nullopt, Value::NONE, 0, {0, 503, ""}, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.reply, Ask(Command(row.token, row.slot, row.kind, row.value)));
        EXPECT_EQ(row.triggers, core.takeTriggers());
    }
    // Every command reads only the arguments of its own syntax.
    EXPECT_THAT(panics.Texts(), ::testing::Not(::testing::Contains(::testing::HasSubstr("illegal access"))));
    // Bit n of a mask belongs to slot n, so slot 2 gives 1 << 2 = 4. The ordinary disable was
    // taken back by a row above, so the permanent flag alone keeps the machine of slot 2 disabled.
    EXPECT_EQ(0, process->getDisabledMask());
    EXPECT_EQ(4, process->getPermanentMask());
    EXPECT_EQ("LeakSensorDisabled2", StateOf(2));
    EXPECT_FALSE(plane->getLastLeak()) << "a simulated leak leaves the sensor's result";
}

TEST_F(LeakSensorCommandTest, TheSensorListNamesEverySlot)
{
    // An empty slot answers with an empty text, so eight entries always show seven separators.
    EXPECT_EQ((Reply{1, 0, "LeakPlane||External|||||"}), Ask(SensorListQuery()));
}

// The maker of the extension's sensors: test sensors.
class TestSensorMaker final : public LeakSensorMaker
{
public:
    // The functions passed in are not used, and the sensor is made without a name: the names Dqn1
    // to Dqn4 in the list are given by the process.
    LeakSensor* makeSensor(std::function<double()>, std::function<double()>, std::function<void(bool)>) override
    {
        ++made;
        return new TestSensor("");
    }
    void markPresent(LeakSensor&) override {}
    std::atomic<int> made{0};
};

TEST_F(LeakSensorCommandTest, TheExtensionBoardBringsFourSensorsOnceAndAReportAgainIsIgnored)
{
    // Declared before its installation, so the maker still exists when the installation is undone
    // at the end of the test.
    TestSensorMaker maker;
    const ServiceSlot<LeakSensorMaker>::ScopedInstall install(&maker);
    const size_t panicsBefore = panics.Texts().size();
    // One of these four reports adds sensors: a device that went, a device of another type and the
    // repetition of a known one must all leave the slots alone.
    OSUtil::Send(new DQNClientInfoSig(DQNClientInfoKind::DEVICE_WENT, "P5102K", "", ""), process->GetPid());
    OSUtil::Send(new DQNClientInfoSig(DQNClientInfoKind::DEVICE_CAME, "P5103K", "", ""), process->GetPid());
    OSUtil::Send(new DQNClientInfoSig(DQNClientInfoKind::DEVICE_CAME, "P5102K", "", ""), process->GetPid());
    OSUtil::Send(new DQNClientInfoSig(DQNClientInfoKind::DEVICE_CAME, "P5102K", "", ""), process->GetPid());
    Poll();
    EXPECT_EQ(4, maker.made);
    // The new sensors take slots 4 to 7 although 1 and 3 are free. With six of eight slots then in
    // use, another four would not fit, so the unchanged panic count also shows that the repetition
    // attempted nothing.
    EXPECT_EQ((Reply{1, 0, "LeakPlane||External||Dqn1|Dqn2|Dqn3|Dqn4"}), Ask(SensorListQuery()));
    EXPECT_EQ(panicsBefore, panics.Texts().size());
}
}  // namespace
