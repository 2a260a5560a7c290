/*
 * Runs the column process in a test block and checks it from outside, through its command answers,
 * triggers, events, tag contents and trace lines. Tests feed it valve reports, setpoints,
 * temperatures and events as signals, and ask it with TotabSignal commands. Send() waits until a
 * signal has been handled, so results can be read directly afterwards. Triggers and reports are
 * drained when read, so each check sees just what came since the last one.
 */
#include "FennoColumn.h"

#include "AsyncTraceLines.h"
#include "ColumnTagSignal.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "EventSignal.h"
#include "FakeTagHandler.h"
#include "FennoDefinitions.h"
#include "FennoSetpointSig.h"
#include "FennoTempSig.h"
#include "FileSystemTestRoot.h"
#include "NVRAMHandler.h"
#include "NVRAMHandlerProcess.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "RotaryValveClientRegSig.h"
#include "RotaryValveInfoSig.h"
#include "SignalHandle.h"
#include "SlaveCoreTestSupport.h"
#include "TagAccess.h"
#include "TotabSignal.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;
using Texts = std::vector<std::string>;
using Argument = std::variant<int32_t, std::string>;
using Arguments = std::vector<Argument>;

constexpr int32_t CVM = 21600;
constexpr int32_t CVM_DATA = 21601;
constexpr int32_t CVM_MAP = 21602;
constexpr int32_t CVM_VTYP = 21603;
constexpr int32_t ACT_ACL = 21605;
constexpr int32_t CVM_QUERY = 21606;
constexpr int32_t ACL = 21607;
constexpr int32_t ACL_QUERY = 21608;
// Placeholders for arguments that the process fills in; their type decides how Ask() reads the
// answer at that index.
const Argument TEXT = std::string();
const Argument NUMBER = 0;
// The shape of a whole map: valve type, eight positions and description, ten arguments in all.
const Arguments MAP_ANSWER = {TEXT, NUMBER, NUMBER, NUMBER, NUMBER, NUMBER, NUMBER, NUMBER, NUMBER, TEXT};

// The column process of a thermostat of either model in a block with an event controller, non-volatile
// memory, a stand-in tag handler holding the valve tag and stand-ins of the column-tag handler and the
// valve, through its INIT phases.
class FennoColumnTest : public ::testing::Test
{
protected:
    explicit FennoColumnTest(bool modelA = false)
        : core("FennoColumnTestCore", [this, modelA](InitSignal& init) {
              NVRAMHandlerProcess::resetFirstStartResult();
              configuration = std::make_unique<CoreConfiguration>("FennoColumnTestCore");
              // The memory of a core of its own in RAM: what the test writes is there at once.
              configuration->SetType(8);
              VersionInfo::Init(VersionInfo::CORE_MAIN);
              VersionInfo::SetRevision("01.00");
              VersionInfo::SetType("P5111K");
              VersionInfo::SetSerialNumber("DE12312346");
              NVRAMHandler::create();
              FennoDefinitions::setModel(modelA);
              init.setPid("ColumnTagHandler", columnTags.pid);
              init.setPid("TagHandler", tags.Pid());
              init.setPid("RotaryValve", valve.pid);
              column = std::make_unique<FennoColumn>();
              column->Start();
          })
    {
        // The peak of 70 degrees is in the valve's tag before the phases run; the peak test starts
        // from this value.
        tags.Put("Valve", "PT", TagAccess::TYPE_U8, {70});
        // Whatever the start-up sends is thrown away below, so a test's first check sees its own
        // triggers and events.
        core.runPhases(6);
        (void)core.takeTriggers();
        (void)core.events().Take();
    }
    ~FennoColumnTest() override
    {
        // Taken down inside the core, in reverse: the column goes first, while the memory handler,
        // version data and configuration it was started with still exist.
        core.run([this] {
            column.reset();
            auto* deinit = new DeInitSignal(core.id(), 1);
            deinit->registerProcess("NVRAMHandlerProcess", NVRAMHandler::instanceForCore()->getProcessPid());
            runDeInitPhases(deinit);
            deinit->free();
            NVRAMHandler::destroy();
            VersionInfo::Deinit();
            configuration.reset();
            FennoDefinitions::clearModel();
        });
        // Checked after the teardown, so a panic raised while the process is being destroyed fails
        // the test too.
        EXPECT_EQ(Texts{}, panics.Texts());
    }

    // A command to the process with its arguments (all in and out), answered to the stand-in.
    SignalHandle<TotabSignal> Command(int32_t token, const Arguments& arguments = {})
    {
        auto* command = new TotabSignal(token);
        // The head owns the first element and each element owns its successor, so the raw pointer
        // to the last one stays valid while the chain grows. With no arguments the head stays null
        // and the command gets an empty list.
        std::unique_ptr<ParElem> head;
        ParElem* last = nullptr;
        for (const Argument& argument : arguments)
        {
            ParElem* element = nullptr;
            if (const auto* number = std::get_if<int32_t>(&argument))
                element = new ParElemInt(*number, ParElem::DIR_INOUT, false, 1, false);
            else
                element = new ParElemStr(std::get<std::string>(argument).c_str(), ParElem::DIR_INOUT, false, 1, false);
            if (last == nullptr)
                head.reset(element);
            else
                last->setNext(std::unique_ptr<ParElem>(element));
            last = element;
        }
        command->setArgList(std::move(head));
        OSUtil::SendAs(command, column->GetPid(), commands.pid);
        return commands.Take<TotabSignal>();
    }
    // The reply code and the arguments of the answer, e.g. "0: 3" or "0: \"T\",1,0".
    std::string Ask(int32_t token, const Arguments& arguments = {})
    {
        SignalHandle<TotabSignal> answer = Command(token, arguments);
        if (answer == nullptr)
            return "no answer";
        std::ostringstream text;
        text << answer->getReplyCode() << ":";
        // The arguments passed in, not the answer, give the number and types of the values read. A
        // command asked without arguments therefore yields just the code and a colon, as in
        // "799:".
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            text << (i == 0 ? " " : ",");
            if (std::holds_alternative<int32_t>(arguments[i]))
                text << answer->getInt(static_cast<uint32_t>(i), 0);
            else
                text << '"' << answer->getStr(static_cast<uint32_t>(i), 0) << '"';
        }
        return text.str();
    }
    // Without a description the command has nine arguments instead of ten; an empty description
    // would still send the tenth.
    std::string SetMap(const std::string& type, const Numbers& positions, const char* description = nullptr)
    {
        Arguments arguments = {type};
        for (const int32_t position : positions)
            arguments.emplace_back(position);
        if (description != nullptr)
            arguments.emplace_back(std::string(description));
        return Ask(CVM, arguments);
    }
    // Sends the signal to the process; returns once it has been handled.
    void Send(SigBase* signal)
    {
        // The query that follows goes to the same process and waits behind the signal, so its
        // answer shows that the signal is done.
        OSUtil::Send(signal, column->GetPid());
        (void)Ask(ACL_QUERY, {NUMBER});
    }
    // The defaults describe a valve of 6 positions, 600 bar and 80 degrees. An empty type stands
    // for a report that does not name the valve.
    void Identity(const std::string& type, uint8_t positions = 6, uint16_t pressure = 600, uint8_t maxTemperature = 80)
    {
        RotaryValveInfoSig::Record record;
        record.kind = RotaryValveInfoSig::KIND_IDENTITY;
        record.valveName = "RotaryValve";
        record.valveIdText = type;
        record.ports = 7;
        record.positionsOfType = positions;
        record.valveLimit = pressure;
        record.tagMaxTemperature = maxTemperature;
        Send(new RotaryValveInfoSig(record));
    }
    // An error other than zero means that the switch failed, whatever position is given with it.
    void Switched(uint8_t position, uint16_t error = 0)
    {
        RotaryValveInfoSig::Record record;
        record.kind = RotaryValveInfoSig::KIND_SWITCH_END;
        record.position = position;
        record.error = error;
        Send(new RotaryValveInfoSig(record));
    }
    void Temperatures(double left, double right)
    {
        auto* temperatures = new FennoTempSig();
        temperatures->left = left;
        temperatures->right = right;
        Send(temperatures);
    }
    // What the column-tag handler was told since the last call: "active 2" (a place index), "unknown",
    // "temperature 4 40.5".
    Texts Reports()
    {
        columnTags.Sync();
        Texts reports;
        // Empties the queue, so a second call without new signals returns an empty list. Places
        // here are indexes from 0, while the commands count from 1: "active 1" belongs to the
        // answer "0: 2".
        for (SignalHandle<ColumnTagSignal> each = columnTags.TakeNow<ColumnTagSignal>(); each != nullptr;
             each = columnTags.TakeNow<ColumnTagSignal>())
        {
            std::ostringstream text;
            if (each->getKind() == ColumnTagSignal::KIND_ACTIVE)
                text << "active " << int{each->getLocation()};
            else if (each->getKind() == ColumnTagSignal::KIND_ACTIVE_UNKNOWN)
                text << "unknown";
            else
                text << "temperature " << int{each->getLocation()} << " " << each->getValue();
            reports.push_back(text.str());
        }
        return reports;
    }
    std::vector<uint8_t> Peak() { return tags.FieldsOf("Valve")["PT"].bytes; }

    // The version files of the core go to a folder of the test's own.
    FileSystemTestRoot root;
    PanicRecorder panics;
    std::unique_ptr<CoreConfiguration> configuration;
    KeepingProcess columnTags{"FennoColumnTestTags"};
    KeepingProcess valve{"FennoColumnTestValve"};
    KeepingProcess commands{"FennoColumnTestCommands"};
    FakeTagHandler tags{{"Valve"}};
    std::unique_ptr<FennoColumn> column;
    // Declared last because its start-up callback uses the members above: they are constructed
    // before it and destroyed after it.
    ControllerBlock core;
};

class FennoColumnModelATest : public FennoColumnTest
{
protected:
    FennoColumnModelATest() : FennoColumnTest(true) {}
};

TEST_F(FennoColumnTest, TheProcessAsksTheValveForItsReportsAndStartsWithAnEmptyMap)
{
    // The column registers with the valve during the phases run by the constructor, and does so
    // exactly once.
    EXPECT_EQ(1u, valve.Count<RotaryValveClientRegSig>());
    EXPECT_EQ("0: \"\",0,0,0,0,0,0,0,0,\"\"", Ask(CVM_QUERY, MAP_ANSWER));
    // Automatic, the place unknown; nothing told to the column tags.
    EXPECT_EQ("0: -1", Ask(ACL_QUERY, {NUMBER}));
    EXPECT_EQ("0: -1", Ask(ACT_ACL, {NUMBER}));
    EXPECT_EQ(Texts{}, Reports());
    // 21604 lies among the tokens in use but is none of them; it is answered with code 799 rather
    // than left without a reply.
    EXPECT_EQ("799:", Ask(21604));
}

TEST_F(FennoColumnTest, AMapIsStoredOnceAndARepeatedPositionIsRefused)
{
    EXPECT_EQ("0: \"TYPE\",0,3,0,0,0,0,0,4,\"both\"", SetMap("TYPE", {0, 3, 0, 0, 0, 0, 0, 4}, "both"));
    // The comma operator makes settle() run first, so that an event still on its way is in before
    // the events are taken.
    EXPECT_EQ((Texts{"V32062,0"}), (core.settle(), core.events().Take()));
    // The same map again writes nothing and sends no event.
    EXPECT_EQ("0: \"TYPE\",0,3,0,0,0,0,0,4,\"both\"", SetMap("TYPE", {0, 3, 0, 0, 0, 0, 0, 4}, "both"));
    EXPECT_EQ(Texts{}, (core.settle(), core.events().Take()));
    EXPECT_EQ("0: \"TYPE\",0,3,0,0,0,0,0,4,\"both\"", Ask(CVM_QUERY, MAP_ANSWER));

    // Zero may repeat; two places on position 3 are refused, unacknowledged, and nothing is stored.
    SignalHandle<TotabSignal> refused = Command(CVM, {std::string("NEW"), 0, 3, 0, 3, 0, 0, 0, 0});
    // An assertion rather than an expectation, since the lines below dereference the answer.
    ASSERT_NE(nullptr, refused);
    EXPECT_EQ(32069, refused->getReplyCode());
    EXPECT_EQ(0, refused->getAck());
    EXPECT_EQ("0: \"TYPE\",0,3,0,0,0,0,0,4,\"both\"", Ask(CVM_QUERY, MAP_ANSWER));
    EXPECT_EQ(Texts{}, (core.settle(), core.events().Take()));

    // Without a description the description is empty: a change.
    EXPECT_EQ("0: \"TYPE\",0,3,0,0,0,0,0,4", SetMap("TYPE", {0, 3, 0, 0, 0, 0, 0, 4}));
    // The stored text "both" was replaced by an empty one, so this counts as a change and sends
    // the event again, though type and positions are the same.
    EXPECT_EQ((Texts{"V32062,0"}), (core.settle(), core.events().Take()));
    EXPECT_EQ("0: \"\"", Ask(CVM_DATA, {TEXT}));
    EXPECT_EQ("0: \"TYPE\"", Ask(CVM_VTYP, {TEXT}));
    EXPECT_EQ("0: 0,3,0,0,0,0,0,4", Ask(CVM_MAP, {NUMBER, NUMBER, NUMBER, NUMBER, NUMBER, NUMBER, NUMBER, NUMBER}));
}

TEST_F(FennoColumnTest, TheMapIsValidForTheValveItWasMadeForAndTheActivePlaceFollowsTheValve)
{
    // The map is stored although no valve has reported yet. Validity is judged when both types are
    // known, hence no trigger so far.
    EXPECT_EQ("0: \"4710-4120\",0,1,0,3,0,0,0,0", SetMap("4710-4120", {0, 1, 0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(Numbers{}, core.takeTriggers());
    // The valve present reports its type: the map is valid, the valve at position 1 connects place 2.
    Identity("4710-4120");
    EXPECT_EQ((Numbers{578}), core.takeTriggers());
    // Position 1 is the second entry of the map: index 1 in the report and place 2 in the answer
    // below.
    EXPECT_EQ((Texts{"active 1"}), Reports());
    EXPECT_EQ("0: 2", Ask(ACT_ACL, {NUMBER}));

    // Position 3 is the fourth entry, so index 3 and place 4. The second row repeats it and
    // reports nothing, because the place has not changed. The fifth row fails with error 5 and
    // makes the place unknown even though position 3 is in the map.
    const struct
    {
        uint8_t position;
        uint16_t error;
        Texts reports;
        int32_t place;
    } switches[] = {
        {3, 0, {"active 3"}, 4},
        {3, 0, {}, 4},
        // Not in the map, then a failed switch: unknown (told once).
        {2, 0, {"unknown"}, -1},
        {1, 0, {"active 1"}, 2},
        {3, 5, {"unknown"}, -1},
        {1, 0, {"active 1"}, 2},
    };
    for (const auto& each : switches)
    {
        SCOPED_TRACE(int{each.position});
        Switched(each.position, each.error);
        EXPECT_EQ(each.reports, Reports());
        EXPECT_EQ("0: " + std::to_string(each.place), Ask(ACT_ACL, {NUMBER}));
    }

    // A report without a type keeps the type; another type makes the map invalid and the place unknown.
    Identity("");
    // Neither 578 nor 579 is sent, since the type known from before still matches the map.
    EXPECT_EQ(Numbers{}, core.takeTriggers());
    Identity("4710-9999");
    EXPECT_EQ((Numbers{579}), core.takeTriggers());
    EXPECT_EQ((Texts{"unknown"}), Reports());
    EXPECT_EQ("0: -1", Ask(ACT_ACL, {NUMBER}));
    // A map made for it makes it valid again.
    EXPECT_EQ("0: \"4710-9999\",1,0,0,0,0,0,0,0", SetMap("4710-9999", {1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ((Numbers{578}), core.takeTriggers());
    // The new map gives position 1 to its first place, so the place is known again without another
    // switch.
    EXPECT_EQ((Texts{"active 0"}), Reports());
}

TEST_F(FennoColumnTest, APlaceSetByCommandHoldsUntilAutomaticAgain)
{
    EXPECT_EQ("0: \"T\",1,0,0,0,0,0,0,0", SetMap("T", {1, 0, 0, 0, 0, 0, 0, 0}));
    Identity("T");
    EXPECT_EQ((Texts{"active 0"}), Reports());
    (void)core.takeTriggers();

    // Each row sets a place and then reads both queries: the set value, -1 for automatic, and the
    // place in effect. Place 6 is reported as index 5. Setting a place sends 583 and returning to
    // automatic sends 582, after which position 1 of the map leads back to place 1.
    const struct
    {
        int32_t place;
        int32_t trigger;
        Texts reports;
        int32_t set;
        int32_t active;
    } cases[] = {
        {6, 583, {"active 5"}, 6, 6},
        // 0: manual and unknown.
        {0, 583, {"unknown"}, 0, 0},
        {8, 583, {"active 7"}, 8, 8},
        // Back to automatic: the valve's place again.
        {-1, 582, {"active 0"}, -1, 1},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.place);
        EXPECT_EQ("0: " + std::to_string(each.place), Ask(ACL, {each.place}));
        EXPECT_EQ(Numbers{each.trigger}, core.takeTriggers());
        EXPECT_EQ(each.reports, Reports());
        EXPECT_EQ("0: " + std::to_string(each.set), Ask(ACL_QUERY, {NUMBER}));
        EXPECT_EQ("0: " + std::to_string(each.active), Ask(ACT_ACL, {NUMBER}));
    }
    // Manual, the valve's switches change nothing.
    EXPECT_EQ("0: 3", Ask(ACL, {3}));
    (void)Reports();
    // Position 9 is remembered though it has no effect now: on the return to automatic it is
    // looked up, is not in the map, and makes the place unknown.
    Switched(9);
    EXPECT_EQ(Texts{}, Reports());
    EXPECT_EQ("0: 3", Ask(ACT_ACL, {NUMBER}));
    // Automatic while the valve's position is not in the map.
    EXPECT_EQ("0: -1", Ask(ACL, {-1}));
    EXPECT_EQ((Texts{"unknown"}), Reports());
    EXPECT_EQ("0: -1", Ask(ACT_ACL, {NUMBER}));
}

TEST_F(FennoColumnModelATest, AValveTheModelDoesNotSupportIsReportedAndLeavesTheMapUnchecked)
{
    EXPECT_EQ("0: \"BIG\",1,0,0,0,0,0,0,0", SetMap("BIG", {1, 0, 0, 0, 0, 0, 0, 0}));
    // The first two rows each exceed one limit by one, 5 positions and 1001 bar, and get 592
    // alone, with neither 578 nor 579 for the map. The last row sits exactly on both limits and is
    // accepted, so the map is checked and found valid.
    const struct
    {
        uint8_t positions;
        uint16_t pressure;
        Numbers triggers;
    } cases[] = {
        // The first model takes valves of at most 4 positions and 1000 bar.
        {5, 600, {592}},
        {4, 1001, {592}},
        {4, 1000, {578}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(int{each.positions});
        Identity("BIG", each.positions, each.pressure);
        EXPECT_EQ(each.triggers, core.takeTriggers());
    }
}

TEST_F(FennoColumnTest, AReadyZoneTellsItsPlacesTheSetpointAndRaisesTheValvePeak)
{
    // Without a setpoint nothing is told.
    Send(new FennoSetpointSig(FennoColumn::NO_SETPOINT, 40.5, false, false, true));
    // Event 135 belongs to the first setpoint, which is missing here, while event 136 below
    // belongs to the second, 40.5, and reaches the places with indexes 4 to 7.
    Send(new EventSignal('x', 135, 0, 0, false));
    EXPECT_EQ(Texts{}, Reports());
    // Before the valve's report the peak is not kept.
    Send(new EventSignal('x', 136, 0, 0, false));
    EXPECT_EQ((Texts{"temperature 4 40.5", "temperature 5 40.5", "temperature 6 40.5", "temperature 7 40.5"}),
              Reports());
    EXPECT_EQ((std::vector<uint8_t>{70}), Peak());

    // The valve's report reads the peak recorded in its tag (70).
    Identity("T", 6, 600, 90);
    // The peak is kept in whole degrees, cut and not rounded, and it can only rise: 70.9 leaves
    // 70, 85.6 gives 85, 71.0 after that changes nothing and 86.0 gives 86. The rows build on each
    // other, so their order matters.
    const struct
    {
        double setpoint;
        uint8_t peak;
    } cases[] = {{60.0, 70}, {70.9, 70}, {85.6, 85}, {85.99, 85}, {71.0, 85}, {86.0, 86}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.setpoint);
        Send(new FennoSetpointSig(each.setpoint, 25.0, false, false, true));
        Send(new EventSignal('x', 135, 0, 0, false));
        // One ready event tells the four places of its zone, even when the peak stays as it was.
        EXPECT_EQ(4u, Reports().size());
        EXPECT_EQ((std::vector<uint8_t>{each.peak}), Peak());
    }
    // Another event is ignored.
    Send(new EventSignal('x', 137, 0, 0, false));
    EXPECT_EQ(Texts{}, Reports());
}

TEST_F(FennoColumnTest, AZoneMoreThanThreeKelvinAboveTheValveLimitWarnsUntilBothAreBelowIt)
{
    // No valve information yet: no watch.
    Temperatures(100, 100);
    EXPECT_EQ(Numbers{}, core.takeTriggers());
    Identity("T", 6, 600, 80);
    (void)core.takeTriggers();
    // With a limit of 80 the warning 594 needs more than 83, so 83.0 is still quiet and 83.1 on
    // either side warns. It is withdrawn with 593 when both zones are below 80: 79.9 with 80.0 is
    // not enough. Between the two nothing is repeated, as 90 shows. The rows depend on the state
    // left by those before them.
    const struct
    {
        double left;
        double right;
        Numbers triggers;
    } steps[] = {
        {83.0, 83.0, {}},
        {25.0, 83.1, {594}},
        {90.0, 90.0, {}},
        {79.9, 80.0, {}},
        {80.0, 79.9, {}},
        {79.9, 79.9, {593}},
        {79.0, 79.0, {}},
        {83.1, 25.0, {594}},
        {25.0, 25.0, {593}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(::testing::Message() << step.left << "/" << step.right);
        Temperatures(step.left, step.right);
        EXPECT_EQ(step.triggers, core.takeTriggers());
    }
}
TEST_F(FennoColumnTest, TheMapTheValveAndThePlacesAreTraced)
{
    // The process's lines: the scope's bits are on for the process's block.
    std::unique_ptr<AsyncTraceLines> traced;
    // Created inside the core, so that the scope is switched on for the block in which the column
    // runs.
    core.run([&] { traced = std::make_unique<AsyncTraceLines>(std::initializer_list<const char*>{"FennoColumn"},
                                                              TraceScope::ASYNC | TraceScope::LEVEL1); });
    AsyncTraceLines& lines = *traced;
    EXPECT_EQ("0: \"TYPE-A\",2,0,0,0,0,0,0,9", SetMap("TYPE-A", {2, 0, 0, 0, 0, 0, 0, 9}));
    Identity("TYPE-A", 6, 600, 80);
    Switched(2);
    // Position 9 is in the map as the eighth place, but the switch failed, so the trace says
    // unknown instead of location 8.
    Switched(9, 1);
    Send(new FennoSetpointSig(85.6, 25.0, false, false, true));
    Send(new EventSignal('x', 135, 0, 0, false));
    // The other type makes the map invalid. The place is already unknown by then, so no further
    // location line follows.
    Identity("TYPE-B", 6, 600, 80);
    // The lines arrive asynchronously, so the test waits for all ten before comparing them.
    // Locations in the trace count from 1, unlike the indexes in Reports().
    EXPECT_TRUE(WaitUntil([&] { return lines.Lines().size() >= 10; }));
    EXPECT_EQ((Texts{"FennoColumn, column valve map changed, valve: TYPE-A, positions: 2, 0, 0, 0, 0, 0, 0, 9",
                     "FennoColumn, valve info: TYPE-A, 7PT/6PS, 600bar, 80degC",
                     "FennoColumn, column valve map valid",
                     "FennoColumn, valve position: 2",
                     "FennoColumn, active column location: 1",
                     "FennoColumn, valve position: 9",
                     "FennoColumn, active column location unknown.",
                     "FennoColumn, new valve peak temperature: 85 degC",
                     "FennoColumn, valve info: TYPE-B, 7PT/6PS, 600bar, 80degC",
                     "FennoColumn, column valve map invalid"}),
              lines.Lines());
    // Released in the core as well, where it was created, and before the fixture takes the core
    // down.
    core.run([&] { traced.reset(); });
}
}  // namespace
