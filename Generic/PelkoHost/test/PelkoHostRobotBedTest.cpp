#include "ControllerShell.h"
#include "HostListings.h"
#include "EventLine.h"
#include "SimulatedDrawer.h"
#include "RobotReadyHost.h"
#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "SmallDrive.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

// The bed configuration in the running program, seen from outside over port 9100 on the robot's core:
// the built-in racks, racks configured by hand, their queries, lists and transaction log, the calibration
// domains they make and the robot's moves to their positions.
namespace
{
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The object of the tube rack in the volume of a drawer position, as the object listing shows it (volume
// names in small letters).
std::regex TubeRackIn(const std::string& volume)
{
    return std::regex("\"NAMEKEY\":\"P5120-60025\",\"TYPENAME\":\"[^\"]+\",\"dbvolume\":\"" + volume + "\"",
                      std::regex::icase);
}

// Each test's program, started in a root folder of the test's own with its robot ready.
class PelkoHostRobotBedTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(bed.Ready()); }

    TestFolder root{std::string("PelkoHostRobotBed") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    RobotReadyHost bed{root};
    RunningHost& host = bed.host;
    HostController& controller = bed.controller;
    Listings& listings = bed.listings;
    const uint16_t input = bed.Input();
};

TEST_F(PelkoHostRobotBedTest, ARackConfiguredByHandIsQueriedListedCalibratedAndReachedByTheRobot)
{

    // Drawers 2 and 3 start simulated, each with a tube rack at its front position.
    EXPECT_EQ("RA 00000 ACT:BED:DRAWERS 0,0,1,0,1,0", controller.Ask(input, "ACT:BED:DRAWERS?"));
    const std::string simulated = AskUntil(controller, host.Program(), input, "BED:CONFIG? 2,1", "RA 00000 BED:CONFIG 2,1,\"2,1,1,");
    EXPECT_TRUE(Contains(simulated, ",'PTB_D2C1','P5120-60025','','SIMRACK201',0,'',0,'',0,1\"")) << simulated;
    // Both drawers' racks become calibration domains beside the built-in racks', though their jobs reach
    // the calibration device while it waits for the manager's answers to the jobs before.
    std::string domains;
    EXPECT_TRUE(WaitUntil([&] {
        domains = listings.List("ROBOTCALIBPARAMS");
        return Contains(domains, "Domain_PhysRack,Container[Bed_HW_D3F[P5120-60025]],(3, 1),");
    })) << domains;
    for (const char* domain : {"Domain_Static,WashPort[Bed_HW_Washport[P5120-60415]],(0, 1),",
                               "Domain_Static,VirtualPosition[Bed_HW_VirtualPositions[P5120-HomePos]],(-1, 1),",
                               "Domain_PhysRack,Container[Bed_HW_D2F[P5120-60025]],(2, 1),"})
        EXPECT_TRUE(Contains(domains, domain)) << domain;
    // Each rack's object stands in the volume of its position.
    std::string objects = listings.List("~ODF:OBJECTS");
    for (const char* volume : {"PTB_D2C1", "PTB_D3C1"})
        EXPECT_TRUE(std::regex_search(objects, TubeRackIn(volume))) << volume << objects;
    // Drawer 3 goes out: its rack leaves the bed, its user positions and its position's volume.
    EXPECT_EQ("RA 00000 ~BED:SIM:DRAWER 3,0,1,0", controller.Ask(input, "~BED:SIM:DRAWER 3,0,1,0"));
    EXPECT_EQ("RA 00000 ACT:BED:DRAWERS 0,0,1,0,0,0",
              AskUntil(controller, host.Program(), input, "ACT:BED:DRAWERS?", "RA 00000 ACT:BED:DRAWERS 0,0,1,0,0,0"));
    EXPECT_EQ(0u, AskUntil(controller, host.Program(), input, "BED:CONFIG? 3,1", "RA 00000 BED:CONFIG 3,1,\"3,1,0,")
                      .rfind("RA 00000 BED:CONFIG 3,1,\"3,1,0,", 0));
    objects = listings.List("~ODF:OBJECTS");
    EXPECT_FALSE(std::regex_search(objects, TubeRackIn("PTB_D3C1"))) << objects;
    EXPECT_TRUE(std::regex_search(objects, TubeRackIn("PTB_D2C1"))) << objects;
    // The drawer's job logs the job of each of its positions before its own line, newest first: the empty
    // back position has nothing to take away; the rack at the front goes into the shadow store, and before
    // its job ends the updates it queued are sent by the calibration's and the collector's emission jobs,
    // each with its own job id.
    const std::string drawerLog = controller.DiagBuffer(input, "BEDCONFIG_TRANSACT");
    EXPECT_TRUE(std::regex_search(drawerLog, std::regex("\n[0-9]+, [0-9]+,JOB_CONFIG_PHYSDRAWER,RA 0,RA_DONE\n"
                                                        "(.*\n)*[0-9]+, ([0-9]+),JOB_CONFIG_PHYSPAYLOAD,R.*\n"
                                                        "[0-9]+, \\2,\\+,HWPI=6\n"
                                                        "(.*\n)*[0-9]+, ([0-9]+),JOB_CONFIG_PHYSPAYLOAD,RA 0,RA_DONE\n"
                                                        "[0-9]+, \\4,\\+,HWPI=5\n[0-9]+, \\4,\\+,HWPI=5=.*\n"
                                                        "[0-9]+, ([0-9]+),JOB_CALIB_JOBS_EMISSION,RA 0,RA_DONE\n"
                                                        "[0-9]+, \\5,\\+,CJDB: CalCmd=\\(Config job,Remove domain,.*\n"
                                                        "[0-9]+, ([0-9]+),JOB_CONFIG_FC_EMISSION,RA 0,RA_DONE\n"
                                                        "[0-9]+, \\6,\\+,del,cont,T=3,R=1,U=0\n")))
        << drawerLog;

    controller.ExpectAnswers(input, {
        // The built-in racks come from the default objects.
        {"BED:WASHPORT?", "RA 00000 BED:WASHPORT \"P5120-60415\""},
        {"BED:VIRTUALPOSRACK?", "RA 00000 BED:VIRTUALPOSRACK \"P5120-HomePos\""},
        // A drawer position is 1 to 6, refused before any job.
        {"~BED:CONFIG:RACK 7", "RE 00502 ~BED:CONFIG:RACK 7"},
        {"~BED:CONFIG:RACK 0", "RE 00502 ~BED:CONFIG:RACK 0"},
        // The reply codes of the payload job: an empty position, tag data without a serial number, a part
        // number without a default object, a configured rack, an occupied position.
        {"~BED:CONFIG:RACK 1", "RE 29910 ~BED:CONFIG:RACK 1,\"\",\"\",\"\""},
        {"~BED:CONFIG:RACK 1,'P5120-60025','',''", "RE 29909 ~BED:CONFIG:RACK 1,\"P5120-60025\",\"\",\"\""},
    });
    // Each job's line comes before its detail lines in the log, which is dumped newest first. A job that
    // fails before it changes the bed sends no updates.
    const std::string refusedLog = controller.DiagBuffer(input, "BEDCONFIG_TRANSACT");
    EXPECT_TRUE(std::regex_search(refusedLog, std::regex("\n[0-9]+, ([0-9]+),JOB_CONFIG_PHYSPAYLOAD,RE 99016,RE_INVALID_RFID_DATA\n"
                                                         "[0-9]+, \\1,\\+,HWPI=1\n[0-9]+, \\1,\\+,HWPI=1='PTB_D1C1',S=[0-9]+,"
                                                         "PN='P5120-60025',SN='',US='',GD=\\[n/a\\],FISS=0\n"
                                                         "[0-9]+, [0-9]+,(?!JOB_CALIB_JOBS_EMISSION|JOB_CONFIG_FC_EMISSION)")))
        << refusedLog;
    controller.ExpectAnswers(input, {
        {"~BED:CONFIG:RACK 1,'P5120-99999','S1',''", "RE 30522 ~BED:CONFIG:RACK 1,\"P5120-99999\",\"S1\",\"\""},
        {"~BED:CONFIG:RACK 1,'P5120-60025','S1',''", "RA 00000 ~BED:CONFIG:RACK 1,\"P5120-60025\",\"S1\",\"\""},
        {"~BED:CONFIG:RACK 1,'P5120-60025','S1',''", "RE 29910 ~BED:CONFIG:RACK 1,\"P5120-60025\",\"S1\",\"\""},
        {"~BED:CONFIG:RACK 1", "RA 00000 ~BED:CONFIG:RACK 1,\"P5120-60025\",\"S1\",\"\""},
        // The nice name of the third field makes the key; a three-place rack at a front position fills its
        // drawer's three user positions.
        {"~BED:CONFIG:RACK 5,'P5120-60051','S3','$C0300'", "RA 00000 ~BED:CONFIG:RACK 5,\"P5120-60051\",\"S3\",\"$C0300\""},
        // The grid of the tube rack; a unit it does not have, a position without a location, a drawer 0.
        {"BED:CONFIG:UNIT? 1,1,1", "RA 00000 BED:CONFIG:UNIT 1,1,1,\"1,1,1,1,1,1,3,6,55000,3\""},
        {"BED:CONFIG:UNIT? 1,1,2", "RE 29902 BED:CONFIG:UNIT 1,1,2,\"1,1,1,0,0,0,0,0,0,0\""},
        {"BED:CONFIG:UNIT? 1,2,1", "RE 29903 BED:CONFIG:UNIT 1,2,1,\"1,2,0,0,0,0,0,0,0,0\""},
        {"BED:CONFIG? 0,1", "RE 29901 BED:CONFIG 0,1,\"\""},
        {"BED:PLATE:SET? 1,1", "RA 00000 BED:PLATE:SET 1,1,\"\",2"},
        // A built-in rack by name; a name without an object falls back to the one it had.
        {"BED:WASHPORT 'P5120-60415'", "RA 00000 BED:WASHPORT \"P5120-60415\""},
        {"BED:WASHPORT 'P5120-00000'", "RE 30522 BED:WASHPORT \"P5120-00000\""},
        {"BED:WASHPORT?", "RA 00000 BED:WASHPORT \"P5120-60415\""},
        {"BED:VIRTUALPOSRACK 'P5120-60415'", "RE 30522 BED:VIRTUALPOSRACK \"P5120-60415\""},
        {"BED:VIRTUALPOSRACK?", "RA 00000 BED:VIRTUALPOSRACK \"P5120-HomePos\""},
    });
    // A grid without a plate object shows no assignment: an empty key and rotation 0.
    const std::string location = controller.Ask(input, "BED:CONFIG? 1,1");
    EXPECT_TRUE(std::regex_match(location, std::regex("RA 00000 BED:CONFIG 1,1,\"1,1,1,[0-9]+,'PTB_D1C1','P5120-60025','',"
                                                      "'S1',0,'',0,'',0,1\"")))
        << location;
    const std::string middle = controller.Ask(input, "BED:CONFIG? 3,2");
    EXPECT_TRUE(std::regex_match(middle, std::regex("RA 00000 BED:CONFIG 3,2,\"3,2,1,[0-9]+,'PTB_D3C1','P5120-60051 "
                                                    "Wellplate Container 3','Wellplate Container 3','S3',1,'',0,'',0,2\"")))
        << middle;

    // The lists compare their keyword upper-cased and write it so; one line per user position.
    const std::string units = listings.List("bed_units");
    EXPECT_EQ(0u, units.rfind("LIX0001 BED_UNITS, T\n1,1,1,1,1,1,3,6,55000,3;1,2,0,0,0,0,0,0,0,0;", 0)) << units;
    const std::string locations = listings.List("BED_LOCATIONS");
    EXPECT_TRUE(std::regex_search(locations, std::regex("[;\n]3,3,1,[0-9]+,\"PTB_D3C1\",\"P5120-60051 Wellplate Container 3\","
                                                        "\"Wellplate Container 3\",\"S3\",1,\"\",0,\"\",0,3;")))
        << locations;
    const std::string json = listings.List("bed_locations2");
    EXPECT_TRUE(std::regex_search(json, std::regex("^LI[ X]0001 BED_LOCATIONS2, T\n'\\{\"AVAILABLE\":1,\"CONTAINER\":1,\"DRAWER\":1,"
                                                   "\"KEY\":\"P5120-60025\",\"LOCATIONINDEXBACKREF\":1,\"LOCATIONTYPE\":0,"
                                                   "\"NICENAME\":\"\",\"STAMP\":[0-9]+,\"VOLUME\":\"PTB_D1C1\",\"assignment\":")))
        << json;
    // Each list is a job of its own, logged as the commands' jobs are, newest first; the JSON list's job has
    // no name.
    const std::string listLog = controller.DiagBuffer(input, "BEDCONFIG_TRANSACT");
    for (const char* job : {"JOB_CMD_LIST_BEDLOCUNITS", "JOB_CMD_LIST_BEDLOCS", "\\?\\?\\?"})
        EXPECT_TRUE(std::regex_search(listLog, std::regex(std::string("\n[0-9]+, ([0-9]+),") + job +
                                                          ",RA 0,RA_DONE\n[0-9]+, \\1,\\+,.*,PI1=0,AI=''\n"
                                                          "[0-9]+, \\1,\\+,PO1=0,AO=''\n")))
            << job << "\n" << listLog;
    // The calibration device has a domain per rack besides the wash port's.
    // The rack that went out took its domain along.
    domains = listings.List("ROBOTCALIBPARAMS");
    EXPECT_TRUE(Contains(domains, "Domain_PhysRack,Container[Bed_HW_D1F[P5120-60025]],(1, 1),")) << domains;
    EXPECT_FALSE(Contains(domains, "Container[Bed_HW_D3F[P5120-60025]]")) << domains;
    EXPECT_TRUE(Contains(listings.List("ROBOTCALIB_TRNS"), ";1,1,'Container[Bed_HW_D1F[P5120-60025]]',"));
    // The dumps, written by the robot's process.
    const std::string bed = ShellText(host.Program(), "call DeviceBCMDumpBedConfig(1)");
    EXPECT_TRUE(Contains(bed, "==========\nBed(RFID),HWPI=1,S=")) << bed;
    EXPECT_TRUE(Contains(bed, "HW-payload-container 'Bed_HW_D1F[P5120-60025]',PLK=(NK='P5120-60025',US='',SN='S1'),S="))
        << bed;
    EXPECT_TRUE(Contains(bed, "+-HW-Location 'Bed_HW_D1F[P5120-60025]_L0_P[Built-in]' = 'D1F_P[Built-in]':\nS=")) << bed;
    const std::string unit = ShellText(host.Program(), "call DeviceBCMDumpUsrAccGridUnit(1, 1, 1)");
    EXPECT_TRUE(Contains(unit, "| | Rows: A...C, Columns: 1...6\n| | Filling state in 10% steps:\n| | RC| 1 2 3 4 5 6|\n"))
        << unit;
    // The unit's grid JSON comes in short lines, none cut by the console: the unit's text ends with "| |".
    EXPECT_TRUE(std::regex_search(unit, std::regex("\n\\| \\+-Unit 'U1':\n(\\| \\| [^\n]{1,100}\n){2,}\\| \\|\n"))) << unit;
    // The shadow store of a position shows the entry asked for, none without an index; of the whole bed
    // every position's list.
    EXPECT_TRUE(Contains(ShellText(host.Program(), "call DeviceBCMDumpShadowConfig(3)"),
                         "==========\nShadow-store,posIdx=-2147483648\n==========\n[INVALID]\n=========="));
    EXPECT_TRUE(Contains(ShellText(host.Program(), "call DeviceBCMDumpShadowConfig()"), "==========\nHWPI=3\n==========\n[n/a]"));

    // The robot moves to a tube of the rack and home again.
    EXPECT_EQ("RA 00000 ROBOT:POS 1,1,1,1,1,2,3", controller.Ask(input, "ROBOT:POS 1,1,1,1,1,2,3"));
    EXPECT_EQ("RA 00000 ROBOT:POS 1,1,1,1,1,2,3,0.0,\"ROBOT:POS 1,1,1,1,1,2,3\"",
              AskUntil(controller, host.Program(), input, "ROBOT:POS?", "RA 00000 ROBOT:POS 1,1,1,1,1,2,3"));
    // A tube outside the rack's grid and a user position without a rack are no vessels: the moves fail
    // after the vessel query with its code. The first one's error puts the module into its error state,
    // whose entry aborts the module for a while (the abort's not-ready bit 7 is reported and cleared); a
    // job that comes during the abort is aborted in turn, so the next move waits for the abort's end. The
    // second error finds the error state entered already and aborts nothing.
    const uint16_t events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, events);
    const struct
    {
        const char* line;
        const char* entry;
        bool aborts;
    } refused[] = {
        {"ROBOT:POS 1,1,1,1,1,4,1", ",ConcurrTrnspAct_MoveToPos,RE 99008,", true},
        {"ROBOT:POS 1,1,1,2,1,1,1", ",ConcurrTrnspAct_MoveToPos,RE 99020,", false},
    };
    for (const auto& move : refused)
    {
        SCOPED_TRACE(move.line);
        EXPECT_EQ("RA 00000 " + std::string(move.line), controller.Ask(input, move.line));
        std::string actions;
        EXPECT_TRUE(WaitUntil([&] {
            actions = controller.DiagBuffer(input, "TRANSPACT");
            return Contains(actions, move.entry);
        })) << actions;
        if (move.aborts)
        {
            EXPECT_TRUE(NextEvent(controller, events, "^EV 10180, [0-9]+, 128$"));
            EXPECT_TRUE(NextEvent(controller, events, "^EV 10180, [0-9]+, 0$"));
        }
    }
    EXPECT_EQ("RA 00000 ROBOT:HOME", controller.Ask(input, "ROBOT:HOME"));
    EXPECT_EQ("RA 00000 ROBOT:POS 0,1,-1,1,1,1,1,0.0,\"Home\"",
              AskUntil(controller, host.Program(), input, "ROBOT:POS?", "RA 00000 ROBOT:POS 0,1,-1,1,1,1,1"));
    host.Stop();
}

// The x and y (mm) and the tool number that "~HW:TRANS:CPOS?" answers.
std::vector<double> CartesianPosition(HostController& controller, uint16_t unit)
{
    const std::string answer = controller.Ask(unit, "~HW:TRANS:CPOS?");
    std::smatch numbers;
    if (!std::regex_match(answer, numbers, std::regex("RA 00000 ~HW:TRANS:CPOS ([-0-9.]+),([-0-9.]+),([0-9]+)")))
    {
        ADD_FAILURE() << answer;
        return {};
    }
    return {std::stod(numbers[1]), std::stod(numbers[2]), std::stod(numbers[3])};
}

// The destination (x and y, mm) of the job's line in the transport's job log kept on FLASH, once the job
// has ended well.
std::pair<std::string, std::string> LoggedDestination(const TestFolder& root, const std::string& job,
                                                      const std::string& tool)
{
    const std::string path = root.Path() + "/FLASH/" + RunningHost::FIRST_CORE_TYPE + "_Local/Diag/Buf/FTRANSPJOBS";
    const std::regex line(job + ",[^\n]*,\\[D:" + tool + ",X:([-0-9.]+),Y:([-0-9.]+),[^\n]*,RA 0\n");
    std::string log;
    std::smatch found;
    EXPECT_TRUE(WaitUntil([&] {
        log = TestFolder::Read(path);
        return std::regex_search(log, found, line);
    })) << job << "\n" << log;
    return found.empty() ? std::pair<std::string, std::string>() : std::pair(found.str(1), found.str(2));
}

// The beam tool goes where the needle goes: a move of tool 3 to a tube of the simulated rack on drawer 2
// indicates the beam at a beam translation of the tube's calibrated position, and the transport stands
// with the beam over the needle's place. The position the clients see has the beam as its tool 3; the
// transport's own position query answers the beam's tool index, 4.
TEST_F(PelkoHostRobotBedTest, TheBeamToolIsMovedOverTheTubeWhereTheNeedleGoes)
{
    std::string domains;
    EXPECT_TRUE(WaitUntil([&] {
        domains = listings.List("ROBOTCALIBPARAMS");
        return Contains(domains, "Domain_PhysRack,Container[Bed_HW_D2F[P5120-60025]],(2, 1),");
    })) << domains;

    EXPECT_EQ("RA 00000 ROBOT:POS 1,1,2,1,1,2,3", controller.Ask(input, "ROBOT:POS 1,1,2,1,1,2,3"));
    EXPECT_EQ("RA 00000 ROBOT:POS 1,1,2,1,1,2,3,0.0,\"ROBOT:POS 1,1,2,1,1,2,3\"",
              AskUntil(controller, host.Program(), input, "ROBOT:POS?", "RA 00000 ROBOT:POS 1,1,2,1,1,2,3", 60000));
    const std::vector<double> needle = CartesianPosition(controller, input);
    const auto needleDestination = LoggedDestination(root, "JOB_MOVE_SAMPLE_XY", "Needle-T");

    EXPECT_EQ("RA 00000 ROBOT:POS 1,3,2,1,1,2,3", controller.Ask(input, "ROBOT:POS 1,3,2,1,1,2,3"));
    EXPECT_EQ("RA 00000 ROBOT:POS 1,3,2,1,1,2,3,0.0,\"ROBOT:POS 1,3,2,1,1,2,3\"",
              AskUntil(controller, host.Program(), input, "ROBOT:POS?", "RA 00000 ROBOT:POS 1,3,2,1,1,2,3", 60000));
    EXPECT_EQ(needleDestination, LoggedDestination(root, "JOB_REFMARK_INDICATEBEAM", "RflctnSensorBeam-T"));
    const std::vector<double> beam = CartesianPosition(controller, input);
    ASSERT_EQ(3u, needle.size());
    ASSERT_EQ(3u, beam.size());
    EXPECT_EQ(1.0, needle[2]);
    EXPECT_EQ(4.0, beam[2]);
    EXPECT_NEAR(needle[0], beam[0], 0.01);
    EXPECT_NEAR(needle[1], beam[1], 0.01);
    const std::string actions = controller.DiagBuffer(input, "TRANSPACT");
    EXPECT_TRUE(std::regex_search(actions, std::regex("#[0-9]+,ConcurrTrnspAct_MoveToPos,RA 0,[^\n]*ROBOT:POS 1,3,2,1,1,2,3")))
        << actions;
    host.Stop();
}

TEST_F(PelkoHostRobotBedTest, DrawersAreLockedByTheirHoldersAndReleasedAfterTheForcedUnlock)
{
    const uint16_t events = controller.Open(RunningHost::FIRST_CORE_TYPE, "EV", HostController::OUT_ONLY);
    ASSERT_NE(HostController::REFUSED, events);
    // Drawer 1 comes in simulated with a tagged rack: in the poll that sees it in, the rack's tag code and
    // the presence digits; then the bed's change once the rack is configured.
    ASSERT_TRUE(PushDrawerOneWithATaggedRack(controller, host.Program(), input, events));
    EXPECT_TRUE(NextEvent(controller, events, "^EV 29700, [0-9]+, 111$"));
    EXPECT_TRUE(NextEvent(controller, events, "^EV 29702, [0-9]+, [0-9]+$"));
    EXPECT_EQ(0u, AskUntil(controller, host.Program(), input, "BED:CONFIG? 1,1", "RA 00000 BED:CONFIG 1,1,\"1,1,1,")
                      .find("RA 00000 BED:CONFIG 1,1,\"1,1,1,"));
    controller.ExpectAnswers(input, {
        // The drawer range of the parser starts at 0; the device takes 1 to 3, present ones only.
        {"~BED:DRAWER:LOCK 0,1", "RE 29515 ~BED:DRAWER:LOCK 0,1"},
        {"~BED:SIM:DRAWER 0,1,1,0", "RE 29515 ~BED:SIM:DRAWER 0,1,1,0"},
        {"ACT:BED:CONTAINER? 0,1", "RE 29515 ACT:BED:CONTAINER 0,1"},
        {"ACT:BED:CONTAINER? 2,3", "RE 29516 ACT:BED:CONTAINER 2,3"},
        {"ACT:BED:CONTAINER? 2,1", "RA 00000 ACT:BED:CONTAINER 2,1,1,0,1,\"P5120-60025\",\"SIMRACK201\",\"\""},
        {"~BED:ANAENDOK 0", "RA 00000 ~BED:ANAENDOK 0"},
        {"~BED:DRAWER:LOCK 2,1", "RA 00000 ~BED:DRAWER:LOCK 2,1"},
    });
    EXPECT_EQ("RA 00000 ~BED:DRAWER:LOCK 0,1,0",
              AskUntil(controller, host.Program(), input, "~BED:DRAWER:LOCK?", "RA 00000 ~BED:DRAWER:LOCK 0,1,0"));
    controller.ExpectAnswers(input, {
        {"ACT:BED:DRAWERS?", "RA 00000 ACT:BED:DRAWERS 1,0,1,1,1,0"},
        // The holder digits are the reply code; a controller's argument 2 does not end the program.
        {"~BED:ANAENDOK 0", "RE 00010 ~BED:ANAENDOK 0"},
        {"~BED:ANAENDOK 2", "RE 00010 ~BED:ANAENDOK 2"},
        {"~BED:DRAWER:LOCK 2,0", "RA 00000 ~BED:DRAWER:LOCK 2,0"},
    });
    EXPECT_EQ("RA 00000 ~BED:DRAWER:LOCK 0,0,0",
              AskUntil(controller, host.Program(), input, "~BED:DRAWER:LOCK?", "RA 00000 ~BED:DRAWER:LOCK 0,0,0"));
    const std::string locks = controller.DiagBuffer(input, "PTB_LOCK2");
    EXPECT_TRUE(std::regex_search(locks, std::regex("\n[0-9]+, 0, force unlock\n[0-9]+, 1, DeviceBedControl, [0-9]+\n")))
        << locks;
    EXPECT_EQ("LIX0001 BED:DRAWER, T\n1,1,0;2,1,0;3,1,0;\n", listings.List("BED:DRAWER"));
    EXPECT_EQ("LIX0001 BED:CONTAINER, T\n1,1,1,0,1,P5120-60058,X1,;1,2,1,0,0,,,;2,1,1,0,1,P5120-60025,SIMRACK201,;2,2,1,0,0,,,;"
              "3,1,1,0,1,P5120-60025,SIMRACK301,;3,2,1,0,0,,,;\n",
              listings.List("BED:CONTAINER"));
    const std::string drawers = controller.DiagBuffer(input, "PTB_DRAWER");
    EXPECT_TRUE(Contains(drawers, ", 0,1,1\n")) << drawers;
    EXPECT_TRUE(Contains(drawers, ", 1,1,1\n")) << drawers;
    // A drawer that is out cannot be locked.
    EXPECT_EQ("RA 00000 ~BED:SIM:DRAWER 1,0,1,0", controller.Ask(input, "~BED:SIM:DRAWER 1,0,1,0"));
    EXPECT_TRUE(NextEvent(controller, events, "^EV 29700, [0-9]+, 11$"));
    EXPECT_EQ("RE 29518 ~BED:DRAWER:LOCK 1,1", controller.Ask(input, "~BED:DRAWER:LOCK 1,1"));
    // The program goes on after the refused argument 2.
    EXPECT_EQ("RA 00000 ~BED:DRAWER:LOCK 0,0,0", controller.Ask(input, "~BED:DRAWER:LOCK?"));
    host.Stop();
}

TEST_F(PelkoHostRobotBedTest, APlateAssignedToAGridIsAppliedToItsWellplateRackAndKeptOverARestart)
{
    controller.ExpectAnswers(input, {
        // A rack of one plate-loading place at drawer 1's front position.
        {"~BED:CONFIG:RACK 1,'P5120-60053','W1',''", "RA 00000 ~BED:CONFIG:RACK 1,\"P5120-60053\",\"W1\",\"\""},
        {"BED:CONFIG:UNIT? 1,1,1", "RE 29902 BED:CONFIG:UNIT 1,1,1,\"1,1,1,0,0,0,0,0,0,0\""},
        // A rotation of 1 or 3, an unknown drawer and a plate without an object change nothing.
        {"BED:PLATE:SET 1,1,'*96Morvane*',3", "RE 29904 BED:PLATE:SET 1,1,\"*96Morvane*\",3"},
        {"BED:PLATE:SET 1,1,'*96Morvane*',1", "RE 29904 BED:PLATE:SET 1,1,\"*96Morvane*\",1"},
        {"BED:PLATE:SET 0,1,'*96Morvane*'", "RE 29901 BED:PLATE:SET 0,1,\"*96Morvane*\""},
        {"BED:PLATE:SET? 1,1", "RA 00000 BED:PLATE:SET 1,1,\"\",2"},
        {"BED:PLATE:SET 1,1,'NoSuchPlate',4", "RE 30522 BED:PLATE:SET 1,1,\"NoSuchPlate\",4"},
        {"BED:PLATE:SET? 1,1", "RA 00000 BED:PLATE:SET 1,1,\"\",2"},
        // The plate goes onto the rack's place: its grid is a unit of the position.
        {"BED:PLATE:SET 1,1,'*96Morvane*',4", "RA 00000 BED:PLATE:SET 1,1,\"*96Morvane*\",4"},
        {"BED:PLATE:SET? 1,1", "RA 00000 BED:PLATE:SET 1,1,\"*96Morvane*\",4"},
        {"BED:PLATE:ACT? 1,1", "RA 00000 BED:PLATE:ACT 1,1,\"*96Morvane*\",4"},
        // A position without a rack keeps the assignment until a place for the plate comes.
        {"BED:PLATE:SET 2,3,'*384Morvane*'", "RA 00000 BED:PLATE:SET 2,3,\"*384Morvane*\""},
        {"BED:PLATE:SET? 2,3", "RA 00000 BED:PLATE:SET 2,3,\"*384Morvane*\",2"},
        {"BED:PLATE:ACT? 2,3", "RA 00000 BED:PLATE:ACT 2,3,\"\",2"},
    });
    // The set plate's jobs are logged as the others, newest first; the plate put onto the rack's place
    // asks for the place's calibration by the calibration's emission job, which ends before the set plate.
    const std::string log = controller.DiagBuffer(input, "BEDCONFIG_TRANSACT");
    EXPECT_TRUE(Contains(log, ",JOB_CMD_SET_PLATE,RE 99025,RE_INVALID_ROTATION\n")) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\n[0-9]+, ([0-9]+),JOB_CMD_SET_PLATE,RA 0,RA_DONE\n"
                                                  "[0-9]+, \\1,\\+,.*AI='\\*96Morvane\\*'\n[0-9]+, \\1,\\+,PO1=.*\n"
                                                  "[0-9]+, ([0-9]+),JOB_CALIB_JOBS_EMISSION,RA 0,RA_DONE\n"
                                                  "[0-9]+, \\2,\\+,CJDB: CalCmd=\\(Query calib CQL,.*\n"
                                                  "[0-9]+, [0-9]+,JOB_CONFIG_FC_EMISSION,RA 0,RA_DONE\n")))
        << log;
    const std::string unit = controller.Ask(input, "BED:CONFIG:UNIT? 1,1,1");
    EXPECT_EQ(0u, unit.rfind("RA 00000 BED:CONFIG:UNIT 1,1,1,\"1,1,1,1,1,", 0)) << unit;
    const std::string location = controller.Ask(input, "BED:CONFIG? 1,1");
    EXPECT_TRUE(Contains(location, ",'W1',1,'*96Morvane*',4,'*96Morvane*',0,1\"")) << location;
    // An empty name takes the plate off again.
    controller.ExpectAnswers(input, {
        {"BED:PLATE:SET 1,1,''", "RA 00000 BED:PLATE:SET 1,1,\"\""},
        {"BED:PLATE:ACT? 1,1", "RA 00000 BED:PLATE:ACT 1,1,\"\",2"},
        {"BED:CONFIG:UNIT? 1,1,1", "RE 29902 BED:CONFIG:UNIT 1,1,1,\"1,1,1,0,0,0,0,0,0,0\""},
        {"BED:PLATE:SET 1,1,'*54VialPlate*',4", "RA 00000 BED:PLATE:SET 1,1,\"*54VialPlate*\",4"},
    });
    // Drawer 2's simulated tag becomes a wellplate rack's, and the rack gets a plate.
    const auto drawer2 = [&](bool in) {
        const std::string line = std::string("~BED:SIM:DRAWER 2,") + (in ? "1" : "0") + ",1,0";
        EXPECT_EQ("RA 00000 " + line, controller.Ask(input, line));
        const std::string prefix = std::string("RA 00000 BED:CONFIG 2,1,\"2,1,") + (in ? "1," : "0,");
        return AskUntil(controller, host.Program(), input, "BED:CONFIG? 2,1", prefix);
    };
    drawer2(false);
    EXPECT_EQ("RA 00000 ~BED:SIM:CONTAINER:TAG 2,1,\"P5120-60053\",\"WP1\",\"\"",
              controller.Ask(input, "~BED:SIM:CONTAINER:TAG 2,1,'P5120-60053','WP1',''"));
    EXPECT_TRUE(Contains(drawer2(true), "'WP1',1,'',0,'',0,1\""));
    EXPECT_EQ("RA 00000 BED:PLATE:SET 2,1,\"*96Morvane*\",4", controller.Ask(input, "BED:PLATE:SET 2,1,'*96Morvane*',4"));
    // The rack goes out with its plate, the grid gets another assignment meanwhile: when the rack comes
    // back, its plate is not the one assigned until the plate is set again.
    drawer2(false);
    EXPECT_EQ("RA 00000 BED:PLATE:SET 2,1,\"*384Morvane*\"", controller.Ask(input, "BED:PLATE:SET 2,1,'*384Morvane*'"));
    const std::string back = drawer2(true);
    EXPECT_TRUE(Contains(back, "'WP1',1,'*384Morvane*',2,'*96Morvane*',1,1\"")) << back;
    controller.ExpectAnswers(input, {
        {"BED:PLATE:SET? 2,1", "RA 00000 BED:PLATE:SET 2,1,\"*384Morvane*\",2"},
        {"BED:PLATE:ACT? 2,1", "RA 00000 BED:PLATE:ACT 2,1,\"*96Morvane*\",4"},
        {"BED:PLATE:SET 2,1,'*384Morvane*',2", "RA 00000 BED:PLATE:SET 2,1,\"*384Morvane*\",2"},
        {"BED:PLATE:ACT? 2,1", "RA 00000 BED:PLATE:ACT 2,1,\"*384Morvane*\",2"},
    });
    EXPECT_TRUE(Contains(controller.Ask(input, "BED:CONFIG? 2,1"), "'WP1',1,'*384Morvane*',2,'*384Morvane*',0,1\""));
    const int exit = host.Stop();
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0);
    // The assignments come back after a restart; the grids without one have the default.
    RunningHost restarted(root, RobotReadyHost::ADDRESS);
    ASSERT_TRUE(restarted.Ready());
    HostController again(restarted);
    const uint16_t restartedInput = again.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, restartedInput);
    again.ExpectAnswers(restartedInput, {
        {"BED:PLATE:SET? 1,1", "RA 00000 BED:PLATE:SET 1,1,\"*54VialPlate*\",4"},
        {"BED:PLATE:SET? 2,3", "RA 00000 BED:PLATE:SET 2,3,\"*384Morvane*\",2"},
        {"BED:PLATE:SET? 3,2", "RA 00000 BED:PLATE:SET 3,2,\"\",2"},
        // A wellplate rack put at the position takes the assigned plate.
        {"~BED:CONFIG:RACK 1,'P5120-60053','W1',''", "RA 00000 ~BED:CONFIG:RACK 1,\"P5120-60053\",\"W1\",\"\""},
        {"BED:PLATE:ACT? 1,1", "RA 00000 BED:PLATE:ACT 1,1,\"*54VialPlate*\",4"},
    });
    restarted.Stop();
}

// A plate or rotation that a full flash cannot take is refused with the write error; the grid keeps its
// assignment, also after a restart.
TEST(PelkoHostRobotBedFullFlashTest, AnAssignmentThatAFullFlashCannotTakeIsRefusedAndTheOldOneStays)
{
    TestFolder root("PelkoHostRobotBedFullFlash");
    const SmallDrive flash(root.Path() + "/FLASH", 8192);
    if (!flash.Mounted())
        GTEST_SKIP() << "needs the right to mount a small drive";
    const char* const kept = "RA 00000 BED:PLATE:SET 2,3,\"*384Morvane*\",4";
    {
        RobotReadyHost bed(root, 247);
        ASSERT_TRUE(bed.Ready());
        const uint16_t input = bed.Input();
        ASSERT_EQ("RA 00000 BED:PLATE:SET 2,3,\"*384Morvane*\",4",
                  bed.controller.Ask(input, "BED:PLATE:SET 2,3,'*384Morvane*',4"));
        flash.Fill();
        bed.controller.ExpectAnswers(input, {
            {"BED:PLATE:SET 2,3,'*96Morvane*',4", "RE 00104 BED:PLATE:SET 2,3,\"*96Morvane*\",4"},
            {"BED:PLATE:SET 2,3,'*384Morvane*',2", "RE 00104 BED:PLATE:SET 2,3,\"*384Morvane*\",2"},
            {"BED:PLATE:SET 2,3,''", "RE 00104 BED:PLATE:SET 2,3,\"\""},
            {"BED:PLATE:SET? 2,3", kept},
        });
        flash.Empty();
    }
    RunningHost restarted(root, 247);
    ASSERT_TRUE(restarted.Ready());
    HostController again(restarted);
    const uint16_t input = again.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, input);
    EXPECT_EQ(kept, again.Ask(input, "BED:PLATE:SET? 2,3"));
}
}  // namespace

// The fraction collection in the robot's core learns its positions from the bed: the virtual positions'
// Home and the no-location unit at once, the wash port's waste and the simulated racks of drawers 2 and 3
// once their calibration is known; a rack that leaves the bed leaves the collection too.
TEST_F(PelkoHostRobotBedTest, TheFractionCollectionTakesItsPositionsFromTheBed)
{
    // The collection's shell commands answer in its own block, on the trace's output.
    host.Program().Type("bshell 4");
    host.Program().Type("ton");

    const std::string rackD2 = "Bed_HW_D2F[P5120-60025]_L0_U1 --> tray #2, rack #1, unit #1: rows 3  cols 6  "
                               "maxFillVolumeUnitDef 55000.000ul";
    const std::string rackD3 = "Bed_HW_D3F[P5120-60025]_L0_U1 --> tray #3, rack #1, unit #1: rows 3  cols 6  ";
    std::string trays;
    EXPECT_TRUE(WaitUntil([&] {
        trays = ShellText(host.Program(), "call FracCol_PrintTrayConfiguration()");
        return Contains(trays, rackD2) && Contains(trays, rackD3);
    })) << trays;
    EXPECT_EQ("", MissingInOrder(trays, {"tray #-1\nrack #-1 on tray #-1\n"
                                         "Invalid HW-State --> tray #-1, rack #-1, unit #-1: rows 1  cols 1  ",
                                         "rack #1 on tray #-1\nBed_HW_VirtualPositions[P5120-HomePos]_L1_U1 --> "
                                         "tray #-1, rack #1, unit #1: rows 1  cols 1  ",
                                         "tray #0\nrack #1 on tray #0\nBed_HW_Washport[P5120-60415]_L1_U1 --> "
                                         "tray #0, rack #1, unit #1: rows 1  cols 1  ",
                                         rackD2, rackD3}))
        << trays;
    // The wash port's other places serve the needle, not the collector.
    EXPECT_FALSE(Contains(trays, "rack #2 on tray #0")) << trays;
    EXPECT_FALSE(Contains(trays, "rack #10 on tray #0")) << trays;
    // A first position on a rack of the bed is a real one; without a rack on drawer 1 none is.
    controller.ExpectAnswers(input, {{"FRACCOL:FIRSTPOSITION 2,1,1,2,3", "RA 00000 FRACCOL:FIRSTPOSITION 2,1,1,2,3"}});
    std::string positions = ShellText(host.Program(), "call FracCol_PrintInternalPositions()");
    EXPECT_TRUE(Contains(positions, "FirstPos:    T=2,R=1,U=1,R=2,C=3, CurrentFillVolume: 0.000ul")) << positions;
    EXPECT_TRUE(Contains(positions, "HOME pos:         T=-1,R=1,U=1,R=1,C=1,")) << positions;
    EXPECT_TRUE(Contains(positions, "WASTE pos:        T=0,R=1,U=1,R=1,C=1,")) << positions;
    controller.ExpectAnswers(input, {{"FRACCOL:FIRSTPOSITION 1,1,1,2,3", "RA 00000 FRACCOL:FIRSTPOSITION 1,1,1,2,3"}});
    positions = ShellText(host.Program(), "call FracCol_PrintInternalPositions()");
    EXPECT_TRUE(Contains(positions, "FirstPos:    is not real: 1, 1, 1, 2, 3,")) << positions;
    // Each update is in the transaction log of the emission job that sent it.
    const std::string log = controller.DiagBuffer(input, "BEDCONFIG_TRANSACT");
    EXPECT_TRUE(std::regex_search(log, std::regex("\n[0-9]+, ([0-9]+),JOB_CONFIG_FC_EMISSION,RA 0,RA_DONE\n"
                                                  "([0-9]+, \\1,\\+,.*\n)*"
                                                  "[0-9]+, \\1,\\+,add,unit,T=2,R=1,U=1,PUA=1,GT=3,NR=3,NC=6,V=55000\n")))
        << log;

    // Drawer 3 goes out: its rack's positions go from the collection.
    EXPECT_EQ("RA 00000 ~BED:SIM:DRAWER 3,0,1,0", controller.Ask(input, "~BED:SIM:DRAWER 3,0,1,0"));
    EXPECT_TRUE(WaitUntil([&] {
        trays = ShellText(host.Program(), "call FracCol_PrintTrayConfiguration()");
        return !Contains(trays, "Bed_HW_D3F");
    })) << trays;
    EXPECT_TRUE(Contains(trays, rackD2)) << trays;
    host.Stop();
}
