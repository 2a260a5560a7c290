#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/wait.h>

// The robot module in the running program, seen from outside: its processes in the fraction-collector
// core, the registers its start writes, its own commands through a controller on port 9100, the
// commands none of its devices takes, its trace lines on the console and its raw-data signals.
namespace
{
// The control register of valve block 2 (0x40020F30) and the registers the robot's start writes, as
// the FPGA command addresses them.
constexpr int VALVE_BLOCK_1 = 0x20F20;
constexpr int VALVE_BLOCK_2 = 0x20F30;
constexpr int FRACTION_COLLECTOR_BLOCK = 4;

std::string Register32(int address, const char* value)
{
    return "RA 00000 ~FPGA " + std::to_string(address) + ",1,\"" + value + "\"";
}

TEST(PelkoHostRobotTest, StartBringsTheRobotUpAndItAnswersItsCommandsAndRefusesWhatNoDeviceTakes)
{
    TestFolder root("PelkoHostRobot");
    RunningHost host(root, 176);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    std::map<std::string, int> processes = host.ProcessCounts();
    for (const char* name : {"PelkoFracColMain", "PelkoRobot", "SolenoidValveDeviceNotAborting"})
        EXPECT_EQ(1, processes[name]) << name;
    // The shell in the fraction-collector core (block 4), whose trace output, with the robot's lines,
    // goes to the console.
    program.Type("bshell " + std::to_string(FRACTION_COLLECTOR_BLOCK));
    program.Type("ton");
    program.Type("set PelkoRobot stream");
    program.Type("flist");
    EXPECT_TRUE(program.WaitForErrorText("SolenoidValveTest(device = 0, job = 2, valveNo = 0)")) << program.ErrorOutput();

    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    // The registers of INIT phases 3 and 4; the interrupt register's two halves, the low one first.
    controller.ExpectAnswers(unit, {
        {"~FPGA? 134660", Register32(0x20E04, "0x00000001").c_str()},
        {"~FPGA? 134664", Register32(0x20E08, "0x00007fff").c_str()},
        {"~FPGA? 134668", Register32(0x20E0C, "0x00000001").c_str()},
        {"~FPGA? 134676", Register32(0x20E14, "0x000000c8").c_str()},
        {"~FPGA? 268,2", "RA 00000 ~FPGA 268,2,\"0x0000, 0x8000\""},
        // The open position limits of the theta, Y and Z drives (lower, then upper).
        {"~FPGA? 1416,4", "RA 00000 ~FPGA 1416,4,\"0x0000, 0x8000, 0xffff, 0x7fff\""},
        {"~FPGA? 1160,4", "RA 00000 ~FPGA 1160,4,\"0x0000, 0x8000, 0xffff, 0x7fff\""},
        {"~FPGA? 904,4", "RA 00000 ~FPGA 904,4,\"0x0000, 0x8000, 0xffff, 0x7fff\""},
        // The Z-axis device of the module takes its commands.
        {"~HW:ZAXIS:BLCKTMO?", "RA 00000 ~HW:ZAXIS:BLCKTMO 5000,0"},
        {"~HW:ZAXIS:BLCKTMO 3000,1", "RA 00000 ~HW:ZAXIS:BLCKTMO 3000,1"},
        {"~HW:ZAXIS:BLCKTMO?", "RA 00000 ~HW:ZAXIS:BLCKTMO 3000,1"},
    });

    // Valve device 2 opens its valve 0 (drive code 3 in its bits) shortly after the answer, and closes it
    // (code 1); a device the module does not have switches nothing.
    EXPECT_EQ("RA 00000 ~HW:SOLE:SWITCH 2,0,1", controller.Ask(unit, "~HW:SOLE:SWITCH 2,0,1"));
    const std::string opened = Register32(VALVE_BLOCK_2, "0x00000003");
    EXPECT_EQ(opened, AskUntil(controller, program, unit, "~FPGA? " + std::to_string(VALVE_BLOCK_2), opened));
    EXPECT_EQ("RA 00000 ~HW:SOLE:SWITCH 2,0,0", controller.Ask(unit, "~HW:SOLE:SWITCH 2,0,0"));
    const std::string closed = Register32(VALVE_BLOCK_2, "0x00000001");
    EXPECT_EQ(closed, AskUntil(controller, program, unit, "~FPGA? " + std::to_string(VALVE_BLOCK_2), closed));
    controller.ExpectAnswers(unit, {
        {"~HW:SOLE:SWITCH 4,50,1", "RE 00502 ~HW:SOLE:SWITCH 4,50,1"},
        {"~HW:LIGHT:DRAWER 1,1", "RA 00000 ~HW:LIGHT:DRAWER 1,1"},
        {"~HW:LIGHT:DRAWER 4,1", "RE 00502 ~HW:LIGHT:DRAWER 4,1"},
        // Registered for the module, taken by none of its devices: refused, and the module goes on.
        {"~HW:SOLE:TEST 1", "RE 00503 ~HW:SOLE:TEST 1"},
        {"~HW:DRAWER 0,0,0", "RE 00503 ~HW:DRAWER 0,0,0"},
        {"~HW:LIGHT:DRAWER 3,0", "RA 00000 ~HW:LIGHT:DRAWER 3,0"},
    });
    EXPECT_EQ(closed, controller.Ask(unit, "~FPGA? " + std::to_string(VALVE_BLOCK_2)));
    // The shell's valve test opens valve 0 of valve device 1.
    program.Type("call SolenoidValveTest(1, 1, 0)");
    const std::string openedByShell = Register32(VALVE_BLOCK_1, "0x00000003");
    EXPECT_EQ(openedByShell,
              AskUntil(controller, program, unit, "~FPGA? " + std::to_string(VALVE_BLOCK_1), openedByShell));
    for (const char* line : {"PelkoRobot::handleTotabSignal(): ~HW:SOLE:SWITCH 2,0,1",
                             "PelkoRobot::handleTotabSignal(): ~HW:LIGHT:DRAWER 4,1",
                             "PelkoRobot - unhandled Totab: ~HW:SOLE:TEST 1",
                             "PelkoRobot - unhandled Totab: ~HW:DRAWER 0,0,0"})
        EXPECT_TRUE(program.WaitForErrorText(line)) << line << program.ErrorOutput();

    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
}

TEST(PelkoHostRobotTest, TheRawDataListsShowTheRobotsSignals)
{
    TestFolder root("PelkoHostRobotRawData");
    RunningHost host(root, 177);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    const std::string names = listings.List("RAWD:NAME");
    for (const char* signal : {"Sig|4000|Theta-Axis-Pos;", "Sig|4001|Y-Axis-Pos;", "Sig|4002|DeviceZAxis-Pos;",
                               "Sig|4011|DeviceZAxis-Temp;", "Sig|4017|Delay Sensor;", "Sig|4018|Delay Sensor Fast;"})
        EXPECT_NE(std::string::npos, names.find(signal)) << signal << "\n" << names;
    // Every signal of the robot gets its points: the axes' channels every 20 ms as well as the sensor's.
    for (const char* source : {"4000", "4001", "4002", "4007", "4011", "4017", "4018"})
    {
        const std::string query = std::string("RAWD:SIG:DATA? ") + source;
        std::string answer;
        EXPECT_TRUE(WaitUntil([&] {
            answer = controller.Ask(listings.Input(), query);
            return answer.rfind(std::string("RA 00000 RAWD:SIG:DATA ") + source + ",\"no. " + source + ",", 0) == 0;
        })) << answer;
    }
    controller.ExpectAnswers(listings.Input(), {
        {"RAWD:SIG:NAME? 4018", "RA 00000 RAWD:SIG:NAME 4018,\"Delay Sensor Fast\""},
        {"RAWD:SIG:UNIT? 4017", "RA 00000 RAWD:SIG:UNIT 4017,\"1\""},
        {"RAWD:SIG:FREQ? 4017", "RA 00000 RAWD:SIG:FREQ 4017,\"40 Hz\""},
    });
    const std::string tracePoints = listings.List("TPINFOS");
    for (const char* point : {"Robot-Power", "Board-Power", "Driver-Power", "FracColValve"})
        EXPECT_NE(std::string::npos, tracePoints.find(point)) << point << "\n" << tracePoints;
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}
}  // namespace
