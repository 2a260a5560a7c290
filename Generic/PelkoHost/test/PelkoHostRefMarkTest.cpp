#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

// The transport's reference-mark commands in the running program, once its robot has initialised itself:
// the jobs they start, seen in the transport's trace lines on the console, in its job log kept on FLASH
// and in the reflection sensor's register.
namespace
{
constexpr int FRACTION_COLLECTOR_BLOCK = 4;
// The reflection sensor's control register (0x40020E2C) as the FPGA command addresses it; bit 0 is the
// sensor's power.
const std::string SENSOR_QUERY = "~FPGA? " + std::to_string(0x20E2C);
constexpr int JOB_WAIT_MS = 120000;

class PelkoHostRefMarkTest : public ::testing::Test
{
protected:
    PelkoHostRefMarkTest() : root("PelkoHostRefMark"), host(root, 213), controller(host) {}

    void SetUp() override
    {
        ASSERT_TRUE(host.Ready());
        ChildProcess& program = host.Program();
        // The shell of the fraction-collector core, whose trace output goes to the console.
        program.Type("bshell " + std::to_string(FRACTION_COLLECTOR_BLOCK));
        program.Type("ton");
        for (const char* scope : {"DeviceTransport", "DeviceTransportScan", "ReferenceMarkScanData"})
        {
            program.Type(std::string("set ") + scope + " stream");
            program.Type(std::string("set ") + scope + " level 1");
        }
        unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        ASSERT_TRUE(EndTheStartUpWithTheRobotReady(controller, unit));
    }

    // The console's output from now on.
    size_t Mark() { return host.Program().ErrorOutput().size(); }
    // Waits until text appears on the console after from; the output from there.
    std::string WaitForTextAfter(size_t from, const std::string& text)
    {
        ChildProcess& program = host.Program();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(JOB_WAIT_MS);
        while (program.ErrorOutput().find(text, from) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            program.WaitForErrorText("\x01", 200);
        const std::string output = program.ErrorOutput().substr(from);
        EXPECT_NE(std::string::npos, output.find(text)) << text << "\n" << output;
        return output;
    }
    // The lines of output that tell the transport's jobs as they start and end, in their order.
    static std::vector<std::string> JobLines(const std::string& output)
    {
        static const std::regex line("DeviceTransport(::doAction: JOB_[A-Z_]+|: Finished JOB_[A-Z_]+, Reply=[0-9]+)");
        std::vector<std::string> lines;
        for (std::sregex_iterator each(output.begin(), output.end(), line), end; each != end; ++each)
            lines.push_back(each->str(1));
        return lines;
    }
    bool SensorOn()
    {
        const std::string answer = controller.Ask(unit, SENSOR_QUERY);
        const size_t value = answer.find("\"0x");
        EXPECT_NE(std::string::npos, value) << answer;
        return value != std::string::npos && (std::stoul(answer.substr(value + 3, 8), nullptr, 16) & 1) != 0;
    }
    // The transport's job log as the program keeps it on FLASH, once it holds a line matching wanted.
    std::string JobLogWith(const std::string& wanted)
    {
        const std::string path = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/Diag/Buf/FTRANSPJOBS";
        std::string log;
        const std::regex pattern(wanted);
        EXPECT_TRUE(WaitUntil([&] {
            log = TestFolder::Read(path);
            return std::regex_search(log, pattern);
        })) << wanted << "\n" << log;
        return log;
    }

    TestFolder root;
    RunningHost host;
    HostController controller;
    uint16_t unit = 0;
};

// A hit test moves the detector onto the mark, switches the sensor on, settles, tests, shows the beam for
// five seconds and switches the sensor off; a robust scan then drives its tracks over the mark, each one
// recorded between its begin and end, and evaluates them. Both top-level jobs go into the job log.
TEST_F(PelkoHostRefMarkTest, TheMarkTestAndTheMarkScanRunTheirJobsAtAReachablePosition)
{
    size_t from = Mark();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ("RA 00000 ~HW:SPOT:POS 10.000,150.000", controller.Ask(unit, "~HW:SPOT:POS 10,150"));
    std::string output = WaitForTextAfter(from, "DeviceTransport: Finished JOB_REFMARK_HITTEST, Reply=");
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(5100));
    EXPECT_NE(std::string::npos, output.find("Test marker at 'PhysPosXYZ(10000um, 150000um, 0um")) << output;
    EXPECT_NE(std::string::npos, output.find("DeviceTransport: destination: RobotCoordTrans_ReflectionSensorDetector: "
                                             "PhysPosXYZ(10000um, 150000um, 0um"))
        << output;
    const std::vector<std::string> hitTest = {
        "::doAction: JOB_REFMARK_HITTEST",       "::doAction: JOB_MOVE_YT_WITH_PATH",
        ": Finished JOB_MOVE_YT_WITH_PATH, Reply=0", "::doAction: JOB_REFLEXSENSOR_ON",
        ": Finished JOB_REFLEXSENSOR_ON, Reply=0",   "::doAction: JOB_HITTEST",
        ": Finished JOB_HITTEST, Reply=0",           "::doAction: JOB_REFLEXSENSOR_OFF",
        ": Finished JOB_REFLEXSENSOR_OFF, Reply=0",  ": Finished JOB_REFMARK_HITTEST, Reply=0",
    };
    const std::vector<std::string> lines = JobLines(output);
    // The command homes the virtual Z axis first, a job of its own.
    ASSERT_GE(lines.size(), hitTest.size()) << output;
    EXPECT_EQ(hitTest, std::vector<std::string>(lines.end() - hitTest.size(), lines.end())) << output;
    EXPECT_FALSE(SensorOn());

    from = Mark();
    EXPECT_EQ("RA 00000 ~HW:SCAN:SPOT 10.000,150.000,1", controller.Ask(unit, "~HW:SCAN:SPOT 10,150,1"));
    output = WaitForTextAfter(from, "DeviceTransport: Finished JOB_REFMARK_SCAN, Reply=");
    EXPECT_FALSE(SensorOn());
    for (const char* text : {"Scan marker at 'PhysPosXYZ(10000um, 150000um, 0um, POSE_YT_AUTO, POSE_UNKNOWN)', 1 times",
                             "ReferenceMarkScanData_ThetaY2DScan: params: scanMode=RMSD_TY2D_ROBUST_SCAN, "
                             "ScanPolygonCornerCount=15,",
                             "...Robust scanning: scanned corners/total corners to scan to=0/16",
                             "DeviceTransport: scan track: PhysPosYTZ(", ", speedMode=1\n",
                             "ReferenceMarkScanData: meas:  TrackCount_Scanned=",
                             "DeviceTransport: Finished JOB_REFMARK_SCAN, Reply=0"})
        EXPECT_NE(std::string::npos, output.find(text)) << text << "\n" << output;
    // After the move to the center and the hit test, every track is a move to its start, the track's begin,
    // the move to its end and the track's end; the sensor goes off after the last one.
    const std::vector<std::string> all = JobLines(output);
    const auto scan = std::find(all.begin(), all.end(), "::doAction: JOB_REFMARK_SCAN");
    ASSERT_NE(all.end(), scan) << output;
    const std::vector<std::string> scanLines(scan, all.end());
    ASSERT_GE(scanLines.size(), 18u) << output;
    const std::vector<std::string> start = {
        "::doAction: JOB_REFMARK_SCAN",          "::doAction: JOB_MOVE_YT_WITH_PATH",
        ": Finished JOB_MOVE_YT_WITH_PATH, Reply=0", "::doAction: JOB_REFLEXSENSOR_ON",
        ": Finished JOB_REFLEXSENSOR_ON, Reply=0",   "::doAction: JOB_HITTEST",
        ": Finished JOB_HITTEST, Reply=0",
    };
    EXPECT_EQ(start, std::vector<std::string>(scanLines.begin(), scanLines.begin() + start.size())) << output;
    EXPECT_EQ(": Finished JOB_REFMARK_SCAN, Reply=0", scanLines.back());
    const std::vector<std::string> sensorOff(scanLines.end() - 3, scanLines.end() - 1);
    EXPECT_EQ((std::vector<std::string>{"::doAction: JOB_REFLEXSENSOR_OFF", ": Finished JOB_REFLEXSENSOR_OFF, Reply=0"}),
              sensorOff);
    const std::vector<std::string> track = {
        "::doAction: JOB_MOVE_YT_WITH_PATH",       ": Finished JOB_MOVE_YT_WITH_PATH, Reply=0",
        "::doAction: JOB_SCAN_TRACK_BEGIN",        ": Finished JOB_SCAN_TRACK_BEGIN, Reply=0",
        "::doAction: JOB_MOVE_YT_WITH_PATH",       ": Finished JOB_MOVE_YT_WITH_PATH, Reply=0",
        "::doAction: JOB_SCAN_TRACK_END",          ": Finished JOB_SCAN_TRACK_END, Reply=0",
    };
    ASSERT_EQ(0u, (scanLines.size() - start.size() - 3) % track.size()) << output;
    for (size_t at = start.size(); at + 3 < scanLines.size(); at += track.size())
        EXPECT_EQ(track, std::vector<std::string>(scanLines.begin() + at, scanLines.begin() + at + track.size())) << at;

    JobLogWith("JOB_REFMARK_HITTEST,UM='~HW:SPOT:POS 10,150',UP1=0,[^\n]*,\\[D:RflctnSensorDetector-T,X:10,Y:150,"
               "[^\n]*,RA 0\n[0-9]+, JOB_ZAXIS_HOME_VIRTUAL,[^\n]*\n[0-9]+, JOB_REFMARK_SCAN,UM='~HW:SCAN:SPOT 10,150,1',UP1=0,"
               "[^\n]*,RA 0\n");
    host.Stop();
}

// "~HW:TRANS:CPOS" with tool 3 puts the beam on the position and with tool 4 tests a mark there: each
// holds the sensor on for the beam's five seconds and switches it off before its job ends.
TEST_F(PelkoHostRefMarkTest, TheCartesianMoveWithTheSensorsToolsShowsTheBeamAndTestsTheMark)
{
    const struct
    {
        const char* command;
        const char* answer;
        const char* job;
        const char* destination;
    } cases[] = {
        {"~HW:TRANS:CPOS 10,150,3", "RA 00000 ~HW:TRANS:CPOS 10.0,150.0,3", "JOB_REFMARK_INDICATEBEAM",
         "RobotCoordTrans_ReflectionSensorBeam: PhysPosXYZ(10000um, 150000um, 0um"},
        {"~HW:TRANS:CPOS 10,150,4", "RA 00000 ~HW:TRANS:CPOS 10.0,150.0,4", "JOB_REFMARK_HITTEST",
         "RobotCoordTrans_ReflectionSensorDetector: PhysPosXYZ(10000um, 150000um, 0um"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.command);
        const size_t from = Mark();
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(each.answer, controller.Ask(unit, each.command));
        EXPECT_TRUE(WaitUntil([&] { return SensorOn(); })) << "the sensor is on while the beam shows";
        const std::string output = WaitForTextAfter(from, std::string("DeviceTransport: Finished ") + each.job + ", Reply=");
        EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(5100));
        EXPECT_FALSE(SensorOn());
        EXPECT_NE(std::string::npos, output.find(std::string("DeviceTransport: destination: ") + each.destination))
            << output;
        const std::vector<std::string> lines = JobLines(output);
        const std::vector<std::string> expected = {
            std::string("::doAction: ") + each.job,     "::doAction: JOB_MOVE_YT_WITH_PATH",
            ": Finished JOB_MOVE_YT_WITH_PATH, Reply=0", "::doAction: JOB_REFLEXSENSOR_ON",
            ": Finished JOB_REFLEXSENSOR_ON, Reply=0",   "::doAction: JOB_HITTEST",
            ": Finished JOB_HITTEST, Reply=0",           "::doAction: JOB_REFLEXSENSOR_OFF",
            ": Finished JOB_REFLEXSENSOR_OFF, Reply=0",  std::string(": Finished ") + each.job + ", Reply=0",
        };
        // The command homes the virtual Z axis first, a job of its own.
        ASSERT_GE(lines.size(), expected.size()) << output;
        EXPECT_EQ(expected, std::vector<std::string>(lines.end() - expected.size(), lines.end())) << output;
        JobLogWith(std::string(each.job) + ",UM='" + each.command + "',UP1=0,[^\n]*,RA 0\n");
    }
    host.Stop();
}
}  // namespace
