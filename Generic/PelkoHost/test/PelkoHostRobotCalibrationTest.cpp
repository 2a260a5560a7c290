#include "ControllerShell.h"
#include "RobotReadyHost.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

// The robot calibration device in the running program, seen from outside: its commands over port 9100
// on the module core that hosts the robot, the calibration commands the concurrent transport hands it,
// its lists and its shell commands.
namespace
{
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(PelkoHostRobotCalibrationTest, CommandsAnswerOnTheRobotsCoreAndTheShellSetsTheScanAlgorithm)
{
    TestFolder root("PelkoHostRobotCalibration");
    {
        RobotReadyHost robot(root);
        ASSERT_TRUE(robot.Ready());
        RunningHost& host = robot.host;
        HostController& controller = robot.controller;
        const uint16_t input = robot.Input();

        controller.ExpectAnswers(input, {
            // The defaults after the start.
            {"~ROBOT:CALIB:IGNORE?", "RA 00000 ~ROBOT:CALIB:IGNORE 1"},
            {"~ROBOT:CALIB:SCANSIM?", "RA 00000 ~ROBOT:CALIB:SCANSIM 0"},
            // The ignore mode is 0 to 2.
            {"~ROBOT:CALIB:IGNORE 3", "RE 00502 ~ROBOT:CALIB:IGNORE 3"},
            {"~ROBOT:CALIB:IGNORE -1", "RE 00502 ~ROBOT:CALIB:IGNORE -1"},
            {"~ROBOT:CALIB:IGNORE 2", "RA 00000 ~ROBOT:CALIB:IGNORE 2"},
            {"~ROBOT:CALIB:IGNORE?", "RA 00000 ~ROBOT:CALIB:IGNORE 2"},
            {"~ROBOT:CALIB:SCANSIM 1", "RA 00000 ~ROBOT:CALIB:SCANSIM 1"},
            {"~ROBOT:CALIB:SCANSIM?", "RA 00000 ~ROBOT:CALIB:SCANSIM 1"},
            // The built-in racks' ranges widen the global one.
            {"~ROBOT:CALIB:RANGE? 0,0,0", "RA 00000 ~ROBOT:CALIB:RANGE 0,0,0,-164.0,-45.0,200.0,450.0"},
            {"~ROBOT:CALIB:RANGE? 2,1,1", "RE 29540 ~ROBOT:CALIB:RANGE 2,1,1"},
            {"~ROBOT:CALIB:RANGE? 3,0,0", "RE 29540 ~ROBOT:CALIB:RANGE 3,0,0"},
            {"~ROBOT:CALIB:PRM 0,0,0,45,20", "RA 00000 ~ROBOT:CALIB:PRM 0,0,0,45.0,20.0"},
            {"ROBOT:CALIB:PRM? 0,0,0", "RA 00000 ROBOT:CALIB:PRM 0,0,0,10.0,15.0,0.0"},
            {"~ROBOT:CALIB:POINT? 0,0,0,0", "RE 29541 ~ROBOT:CALIB:POINT 0,0,0,0"},
            // No domain holds the point: level 2 asked answers 29546, no level asked never does.
            {"~ROBOT:CALIB:COORD? 2,10,20", "RE 29546 ~ROBOT:CALIB:COORD 2,10.0,20.0,-1,0,0,10.0,20.0,0"},
            {"~ROBOT:CALIB:SCPCRD? 3,0,0,10,20", "RE 29540 ~ROBOT:CALIB:SCPCRD 3,0,0,10.0,20.0"},
            // The execution variant is 0 to 5; the transport refuses any other before a job.
            {"~ROBOT:CALIB:EXEC 1,2,3,-2", "RE 00502 ~ROBOT:CALIB:EXEC 1,2,3,-2"},
            {"~ROBOT:CALIB:EXEC 1,2,3,-7", "RE 00502 ~ROBOT:CALIB:EXEC 1,2,3,-7"},
            {"~ROBOT:CALIB:EXEC 1,2,3,6", "RE 00502 ~ROBOT:CALIB:EXEC 1,2,3,6"},
            // The service calibrations run in service mode only.
            {"ROBOT:SERVICE:MEASURE 1", "RE 29547 ROBOT:SERVICE:MEASURE 1"},
            {"ROBOT:SERVICE:CALIB:ZERO", "RE 29547 ROBOT:SERVICE:CALIB:ZERO"},
        });
        const std::string coord = controller.Ask(input, "~ROBOT:CALIB:COORD? -1,10,20");
        EXPECT_EQ(0u, coord.rfind("RA 00000 ~ROBOT:CALIB:COORD -1,10.0,20.0,-1,0,0,10.0,20.0,0", 0)) << coord;

        Listings& listings = robot.listings;
        // The keyword is compared upper-cased.
        EXPECT_EQ("LIX0001 ROBOTCALIB_RCP, T\n'RCP(Theta_corr=0deg,Radius_corr=0um)';\n", listings.List("robotcalib_rcp"));
        // One row per domain: the wash port's and those of the simulated racks of drawers 2 and 3; none for
        // the virtual positions, whose base has a negative key.
        const std::string translations = listings.List("ROBOTCALIB_TRNS");
        for (const char* row : {"\n0,1,'WashPort[Bed_HW_Washport[P5120-60415]]',0,'NONE','TOOLESSPOINTS',3,3,",
                                ";2,1,'Container[Bed_HW_D2F[P5120-60025]]',", ";3,1,'Container[Bed_HW_D3F[P5120-60025]]',"})
            EXPECT_TRUE(Contains(translations, row)) << row << translations;
        EXPECT_FALSE(Contains(translations, "VirtualPosition[")) << translations;
        EXPECT_EQ(8u, listings.List("ROBOTCALIBPARAMS").find("ROBOTCALIBPARAMS, T\nGlobal,Bed,(),"));
        // No job is queued.
        EXPECT_EQ("LIX0000 CALIBJOBS, T\n\n", listings.List("calibjobs"));

        EXPECT_TRUE(Contains(ShellText(host.Program(), "call DevRC_SetCalibScanAlgorithm(0)"), "set CalibScanAlgorithm: 0"));
        EXPECT_TRUE(WaitUntil([&] { return Contains(ShellText(host.Program(), "call DevRC_GetCalibScanAlgorithm()"), "get CalibScanAlgorithm: 0"); }));
        EXPECT_TRUE(Contains(ShellText(host.Program(), "call DevRC_SetCalibScanAlgorithm(7)"), "set CalibScanAlgorithm: 7"));
        EXPECT_TRUE(Contains(ShellText(host.Program(), "call DevRC_CMRState()"), "CMRs:\n.Global,Bed"));
        EXPECT_TRUE(Contains(ShellText(host.Program(), "call DevRC_RCPEstimators()"), "RCP-estimators:\n CQL=0(Perm/Service)"));
        EXPECT_TRUE(Contains(ShellText(host.Program(), "call DevRC_CalibState(2)"), "Scope () [Global] 'Bed'"));
        const int exit = host.Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0);
    }
    // The accepted value survives the restart; the refused one changed nothing.
    RobotReadyHost restarted(root);
    ASSERT_TRUE(restarted.Ready());
    EXPECT_TRUE(Contains(ShellText(restarted.host.Program(), "call DevRC_GetCalibScanAlgorithm()"), "get CalibScanAlgorithm: 0"));
    restarted.host.Stop();
}
}  // namespace
