#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

// The raw data of the module cores from outside: each dynamic core runs the raw-data storage, manager
// and timer processes beside the result data process; a controller on port 9100 asks the manager of
// the first module core about its sources and lists them, and the debug shell dumps its run manager.
namespace
{
// The buffers of a "RAWD" result unit: ten of 4380 bytes out, none in.
constexpr char RAWD_BUFFERS[] = "\x0A\x11\x1C\x00\x00\x00";

TEST(PelkoHostRawDataTest, EachDynamicCoreRunsTheRawDataProcesses)
{
    TestFolder root("PelkoHostRawDataProcesses");
    RunningHost host(root, 180);
    ASSERT_TRUE(host.Ready());
    std::map<std::string, int> counts = host.ProcessCounts();
    for (const char* name :
         {"RawDataStorageProcess", "RawDataManagerProcess", "RawDataTimerProcess", "ResultDataSignalProcess"})
        EXPECT_EQ(2, counts[name]) << name << host.Program().ErrorOutput();
    // The trace scopes of the result storage are there to be switched through the trace shell.
    host.Program().Type("list");
    for (const char* scope : {"ReStoSegmentInfo", "ReStoSegmentSourceInfo", "ReStoSegmentCuInfo"})
        EXPECT_TRUE(host.Program().WaitForErrorText(std::string(scope) + " ")) << scope << host.Program().ErrorOutput();
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}

TEST(PelkoHostRawDataTest, TheManagerAnswersItsCommandsAndListsForTheTraceOutputSource)
{
    TestFolder root("PelkoHostRawDataCommands");
    RunningHost host(root, 181);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    controller.ExpectAnswers(listings.Input(), {
        {"RAWD:SIG:NAME? 9003", "RA 00000 RAWD:SIG:NAME 9003,\"Trace Output\""},
        {"RAWD:SIG:FREQ? 9003", "RA 00000 RAWD:SIG:FREQ 9003,\"0 Hz\""},
        {"RAWD:SIG:DATA? 9003", "RA 00000 RAWD:SIG:DATA 9003,\"no data yet\""},
        {"RAWD:SIG:UNIT? 1", "RE 00502 RAWD:SIG:UNIT 1"},
        {"RAWD:SCAN:INFO? 9003", "RE 00502 RAWD:SCAN:INFO 9003"},
        {"RAWD:~STAT? 0", "RE 00502 RAWD:~STAT 0"},
        {"RAWD:SIGMON 1", "RE 00105 RAWD:SIGMON 1"},
        {"RAWD:SCANMON:SOURCE 3", "RE 00105 RAWD:SCANMON:SOURCE 3"},
        {"RAWD:SIGSTOR:ADD 9003", "RA 00000 RAWD:SIGSTOR:ADD 9003"},
        {"RAWD:SIGSTOR:GET", "RA 00000 RAWD:SIGSTOR:GET 9003"},
        {"RAWD:SIG:~SOURCE 9003,0", "RE 99999 RAWD:SIG:~SOURCE 9003,0"},
        {"RAWD:SIGSTOR:GET", "RA 00000 RAWD:SIGSTOR:GET "},
        {"RAWD:AUX:ADD", "RA 00000 RAWD:AUX:ADD "},
        // Beside 9003 the fraction collection's three sources, the leak sensors' ambient and PTC currents, the
        // robot's axes and delay sensor, the TP signals it defined and the acquisition's load and heap.
        {"RAWD:AUX:GET", "RA 00000 RAWD:AUX:GET 200,201,202,300,301,303,4000,4001,4002,4003,4004,4005,4006,4007,4008,4009,4010,4011,4017,4018,5000,5001,5002,5003,5004,5005,5006,5007,5008,5009,9001,9002,9003"},
        // The result storage of the core, with the manager's source "RAWD" and nothing stored yet.
        {"DABUF:MEM?", "RA 00000 DABUF:MEM \"RAM\",0.49"},
        {"DABUF:SRC? \"NONE\"", "RE 00620 DABUF:SRC \"NONE\""},
        {"DABUF:ID? 1", "RE 00620 DABUF:ID 1"},
        {"DABUF:CONUM? \"RAWD\"", "RE 00621 DABUF:CONUM \"RAWD\""},
        {"DABUF:SET \"RAWD\",0", "RE 00622 DABUF:SET \"RAWD\",0"},
        {"DABUF:BRACKETS? \"RAWD\",0,1,1", "RE 00621 DABUF:BRACKETS \"RAWD\",0,1,1"},
    });
    EXPECT_TRUE(std::regex_match(listings.List("DABUF:SRC"), std::regex("LIX0001 DABUF:SRC, T\nDABUF:SRC RAWD,[0-9]+;\n")));
    for (const char* keyword : {"DABUF:CONUM", "DABUF:BRACKETS", "DABUF:RUNS"})
        EXPECT_EQ("LIX0000 " + std::string(keyword) + ", T\n\n", listings.List(keyword));
    // A scan monitor of the controller without a source answers -1.
    ASSERT_NE(HostController::REFUSED,
              controller.Open(RunningHost::FIRST_CORE_TYPE, "RDSCANMON", HostController::OUT_ONLY));
    EXPECT_EQ("RA 00000 RAWD:SCANMON:SOURCE -1", controller.Ask(listings.Input(), "RAWD:SCANMON:SOURCE?"));
    // Two pages.
    EXPECT_EQ("LI 0001 RAWD:NAME, T\nSig|200|FractionData;Sig|201|FractionEvents;Sig|202|RinseNeedleData;"
              "Sig|300|AmbientTemp_LeakSensor;Sig|301|PTCCurrent_301;Sig|303|PTCCurrent_303;"
              "Sig|4000|Theta-Axis-Pos;Sig|4001|Y-Axis-Pos;Sig|4002|DeviceZAxis-Pos;"
              "Sig|4003|Theta-Axis-Speed;Sig|4004|Y-Axis-Speed;Sig|4005|DeviceZAxis-Speed;Sig|4006|Theta-Axis-Current;"
              "Sig|4007|Y-Axis-Current;Sig|4008|DeviceZAxis-Current;Sig|4009|Theta-Axis-Temp;Sig|4010|Y-Axis-Temp;"
              "Sig|4011|DeviceZAxis-Temp;Sig|4017|Delay Sensor;\nLIX0002 RAWD:NAME, T\nSig|4018|Delay Sensor Fast;"
              "Sig|9001|Cpu Load;Sig|9002|Heap Used;Sig|9003|Trace Output;\n",
              listings.List("RAWD:NAME"));
    EXPECT_EQ("LIX0001 RAWD:AUX, T\n200;201;202;300;301;303;4000;4001;4002;4003;4004;4005;4006;4007;4008;4009;4010;4011;4017;4018;5000;5001;5002;5003;5004;5005;5006;5007;5008;5009;9001;9002;9003;\n", listings.List("RAWD:AUX"));
    // The list unit takes each listing's first line as its title; the core's trace points are the robot's:
    // its motors', its supplies and its fraction valve.
    EXPECT_EQ(RobotTracePointListing(), listings.List("TPINFOS"));
    // A result unit of the raw data takes its own buffer size only.
    EXPECT_EQ(HostController::REFUSED, controller.Open(RunningHost::FIRST_CORE_TYPE, "RAWD"));
    EXPECT_NE(HostController::REFUSED, controller.Open(RunningHost::FIRST_CORE_TYPE, "RAWD", RAWD_BUFFERS));

    // The dump runs in the manager's process; without runs it writes nothing, and a block without run
    // manager is reported.
    host.Program().Type("xcall RawDataManagerProcess RawDataRunManagerDump()");
    host.Program().Type("call RawDataRunManagerDump(77)");
    EXPECT_TRUE(host.Program().WaitForErrorText("Block not found")) << host.Program().ErrorOutput();
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}
// The header id of each monitor record that comes on the socket, as it comes (byte 5 of the record,
// behind the 4 bytes of the frame head); the controller grants one record at a time.
std::vector<int> MonitorRecords(HostController& controller, uint16_t socket, size_t count)
{
    std::vector<int> ids;
    while (ids.size() < count)
    {
        controller.Send(TavokGrant(socket));
        std::string unit;
        do
            unit = controller.Answer();
        while (!unit.empty() && (static_cast<uint8_t>(unit[2]) << 8 | static_cast<uint8_t>(unit[3])) != socket);
        if (unit.size() < 10)
            break;
        ids.push_back(static_cast<uint8_t>(unit[9]));
    }
    return ids;
}

TEST(PelkoHostRawDataTest, ASignalMonitorOfTheControllerSendsTheTraceOutputSourceLive)
{
    TestFolder root("PelkoHostRawDataMonitor");
    RunningHost host(root, 182);
    ASSERT_TRUE(host.Ready());
    // The manager's tick lines go to the dynamic cores' asynchronous receivers: source 9003 gets a
    // point every 100 ms.
    for (const char* line : {"bshell 4", "set RawDataManagerProcessTrace async", "bshell 5",
                             "set RawDataManagerProcessTrace async"})
        host.Program().Type(line);
    HostController controller(host);
    const uint16_t input = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, input);
    EXPECT_EQ("RE 00105 RAWD:SIGMON 1", controller.Ask(input, "RAWD:SIGMON 1"));
    const uint16_t monitor = controller.Open(RunningHost::FIRST_CORE_TYPE, "RDSIGMON", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, monitor) << host.Program().ErrorOutput();
    // One monitor per controller.
    EXPECT_EQ(HostController::REFUSED,
              controller.Open(RunningHost::FIRST_CORE_TYPE, "RDSIGMON", HostController::OUT_ONLY));
    EXPECT_TRUE(WaitUntil([&] {
        return controller.Ask(input, "RAWD:SIG:DATA? 9003") != "RA 00000 RAWD:SIG:DATA 9003,\"no data yet\"";
    }));
    controller.ExpectAnswers(input, {
        {"RAWD:SSIGMON:ADD 9003", "RA 00000 RAWD:SSIGMON:ADD 9003"},
        {"RAWD:SSIGMON:GET", "RA 00000 RAWD:SSIGMON:GET 9003"},
        {"RAWD:SIGMON:TIME 2", "RA 00000 RAWD:SIGMON:TIME 2"},
        {"RAWD:SIGMON 1", "RA 00000 RAWD:SIGMON 1"},
        {"RAWD:SIGMON?", "RA 00000 RAWD:SIGMON 1"},
    });
    // Info and simple record of the first cycle, then the shorter cycles, the first with its info.
    EXPECT_EQ((std::vector<int>{12, 13, 12, 13, 13}), MonitorRecords(controller, monitor, 5));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}
// A run of the module's analysis while the trace output source is stored: its records reach the
// least result process between the run's boundary records, and the dump shows the run open in source
// 9003 until the stop, after which 9003 ends it.
// Both module cores store the trace output source 9003, which gets the manager's tick lines, and are
// ready to run the method "RUN"; the units are the controller's input units of the two cores.
void PrepareARun(RunningHost& host, HostController& controller, uint16_t& unit, uint16_t& second)
{
    ChildProcess& program = host.Program();
    for (const char* line : {"bshell 4", "ton", "set RawDataManagerProcessTrace async", "set ResultDataStorage stream",
                             "bshell 5", "ton", "set RawDataManagerProcessTrace async", "set ResultDataStorage stream"})
        program.Type(line);
    unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    const std::string idleWithBothCores = "RA 00000 ACT:~MOCA \"Idle\",0,2,";
    ASSERT_EQ(0u, AskUntil(controller, program, unit, "ACT:~MOCA?", idleWithBothCores).rfind(idleWithBothCores, 0));
    second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    ASSERT_TRUE(EndTheStartUpOfBothCores(controller, unit, second));
    for (const uint16_t core : {second, unit})
        controller.ExpectAnswers(core, {
            {"RAWD:SIGSTOR:ADD 9003", "RA 00000 RAWD:SIGSTOR:ADD 9003"},
            {"COSY:NEW 7", "RA 00000 COSY:NEW 7"},
            {"COSY:ISEQ 7,'RUN'", "RA 00000 COSY:ISEQ 7,\"RUN\""},
            {"MAIN 7", "RA 00000 MAIN 7"},
        });
}

TEST(PelkoHostRawDataTest, ARunHoldsTheTraceOutputSourceUntilItHasEndedTheRun)
{
    TestFolder root("PelkoHostRawDataRun");
    RunningHost host(root, 183, {"/PIPE", "RawDataRun-" + std::to_string(getpid())});
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    HostController controller(host);
    uint16_t unit = HostController::REFUSED;
    uint16_t second = HostController::REFUSED;
    PrepareARun(host, controller, unit, second);
    if (HasFatalFailure())
        return;
    EXPECT_EQ("RA 00000 STRT", controller.Ask(unit, "STRT"));
    // The run's start record and the records of 9003 during the run.
    ASSERT_TRUE(program.WaitForErrorText("StorageResultDataSignal:  'RAWD'")) << program.ErrorOutput();
    // A visibility switch waits for the end of the run.
    EXPECT_EQ("RE 00000 RAWD:SIG:~SOURCE 9003,1",
              AskUntil(controller, program, unit, "RAWD:SIG:~SOURCE 9003,1", "RE 00000 RAWD:SIG:~SOURCE 9003,1"));
    size_t from = program.ErrorOutput().size();
    program.Type("call RawDataRunManagerDump(4)");
    program.Type("call RawDataRunManagerDump(5)");
    // The sampler core's run holds its test counter (500) and the sources of its metering pumps and bubble
    // sensor; its probe's two sources and 9003 follow beyond the dump line's 100 characters.
    ASSERT_TRUE(program.WaitForErrorText(
        "    Signal Sources : 500 4019 4020 4021 4022 4023 4024 4025 4026 4027 4028 4029 4030 4031 4032 \n"))
        << program.ErrorOutput().substr(from);
    EXPECT_NE(std::string::npos, program.ErrorOutput().find("Run # ", from));
    for (const uint16_t core : {unit, second})
        EXPECT_EQ("RA 00000 STPR", controller.Ask(core, "STPR"));
    // 9003 ends the run when it stops: the run manager lets the run go, and the switch is answered
    // again (9003 is visible from the start and is never switched).
    for (const uint16_t core : {unit, second})
        EXPECT_EQ("RE 99999 RAWD:SIG:~SOURCE 9003,1",
                  AskUntil(controller, program, core, "RAWD:SIG:~SOURCE 9003,1", "RE 99999 RAWD:SIG:~SOURCE 9003,1"));
    from = program.ErrorOutput().size();
    program.Type("call RawDataRunManagerDump(4)");
    program.Type("call RawDataRunManagerDump(5)");
    program.Type("idn");
    ASSERT_TRUE(program.WaitForErrorText("CoreSystem IDN"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("Run # ", from)) << program.ErrorOutput().substr(from);
    // The managers stored their runs: the start record, 9003's records and its end record, and the
    // stop record, all under the run's id.
    std::map<std::string, int> runRecords;
    const std::regex stored("StorageResultDataSignal:  'RAWD' PID: ([0-9]+) BatchID: [0-9]+ AnaID: [0-9]+ RunID: [1-9]");
    const std::string output = program.ErrorOutput();
    for (auto match = std::sregex_iterator(output.begin(), output.end(), stored); match != std::sregex_iterator();
         ++match)
        ++runRecords[(*match)[1]];
    EXPECT_FALSE(runRecords.empty()) << output;
    for (const auto& [manager, count] : runRecords)
        EXPECT_LE(4, count) << manager;
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
}

// A run of 9003 stored in the first module core is read back by a controller through a "RAWD" unit:
// the "DABUF:" commands show and set the read position, and every stored record that the unit's
// selection lets through arrives as one frame, its consecutive number big-endian in bytes 0 to 3.
TEST(PelkoHostRawDataTest, AStoredRunIsReadBackThroughARawdUnitInConsecutiveOrder)
{
    TestFolder root("PelkoHostRawDataReadBack");
    RunningHost host(root, 184, {"/PIPE", "RawDataReadBack-" + std::to_string(getpid())});
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    HostController controller(host);
    uint16_t unit = HostController::REFUSED;
    uint16_t second = HostController::REFUSED;
    PrepareARun(host, controller, unit, second);
    if (HasFatalFailure())
        return;
    EXPECT_EQ("RA 00000 STRT", controller.Ask(unit, "STRT"));
    ASSERT_TRUE(program.WaitForErrorText("StorageResultDataSignal:  'RAWD'")) << program.ErrorOutput();
    // The analysis starts before its run; the stop comes once the run is on (a visibility switch then
    // waits for its end), so that the run has records of its own.
    EXPECT_EQ("RE 00000 RAWD:SIG:~SOURCE 9003,1",
              AskUntil(controller, program, unit, "RAWD:SIG:~SOURCE 9003,1", "RE 00000 RAWD:SIG:~SOURCE 9003,1"));
    for (const uint16_t core : {unit, second})
        EXPECT_EQ("RA 00000 STPR", controller.Ask(core, "STPR"));
    // The run has ended everywhere and the run manager has flushed its records to the storage.
    EXPECT_EQ("RE 99999 RAWD:SIG:~SOURCE 9003,1",
              AskUntil(controller, program, unit, "RAWD:SIG:~SOURCE 9003,1", "RE 99999 RAWD:SIG:~SOURCE 9003,1"));
    // The newest stored record's number; the records reach the storage after the run has ended, through
    // the storage process, so it grows until the run's stop record is stored.
    const auto newestStored = [&] {
        const std::string range = AskUntil(controller, program, unit, "DABUF:CONUM? \"RAWD\"", "RA 00000 DABUF:CONUM");
        EXPECT_EQ(0u, range.rfind("RA 00000 DABUF:CONUM \"RAWD\",1,", 0)) << range;
        return static_cast<uint32_t>(std::stoul(range.substr(range.rfind(',') + 1)));
    };
    uint32_t newest = newestStored();

    const uint16_t reader = controller.Open(RunningHost::FIRST_CORE_TYPE, "RAWD", RAWD_BUFFERS);
    ASSERT_NE(HostController::REFUSED, reader);
    controller.ExpectAnswers(unit, {
        {"RESULT:SIG:ADD 9003", "RA 00000 RESULT:SIG:ADD 9003"},
        {"DABUF:SET \"RAWD\",0", "RA 00000 DABUF:SET \"RAWD\",0"},
    });
    std::vector<uint32_t> numbers;
    std::vector<int> kinds;
    // Every stored record is read, up to the run's stop record (kind 4).
    const auto stopRead = [&] { return std::find(kinds.begin(), kinds.end(), 4) != kinds.end(); };
    EXPECT_TRUE(WaitUntil([&] {
        if (numbers.size() >= newest)
        {
            newest = newestStored();
            return stopRead() && numbers.size() >= newest;
        }
        controller.Send(TavokGrant(reader));
        std::string frame;
        do
            frame = controller.Answer();
        while (!frame.empty() && (static_cast<uint8_t>(frame[2]) << 8 | static_cast<uint8_t>(frame[3])) != reader);
        if (frame.size() < 10)
            return true;
        numbers.push_back(static_cast<uint32_t>(static_cast<uint8_t>(frame[4])) << 24 |
                          static_cast<uint32_t>(static_cast<uint8_t>(frame[5])) << 16 |
                          static_cast<uint32_t>(static_cast<uint8_t>(frame[6])) << 8 | static_cast<uint8_t>(frame[7]));
        kinds.push_back(static_cast<uint8_t>(frame[9]));
        return false;
    }, "the stored records up to the run's stop record"));
    std::vector<uint32_t> wanted;
    for (uint32_t number = 1; number <= newest; ++number)
        wanted.push_back(number);
    EXPECT_EQ(wanted, numbers);
    // The run's start and stop records, and records of 9003 between them.
    EXPECT_NE(kinds.end(), std::find(kinds.begin(), kinds.end(), 3));
    EXPECT_TRUE(stopRead());
    EXPECT_NE(kinds.end(), std::find_if(kinds.begin(), kinds.end(), [](int kind) { return kind == 14 || kind == 5; }));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
}
}  // namespace
