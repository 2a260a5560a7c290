#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

// The shell commands and trace scopes of the bed and calibration sources in the running program, typed
// on its standard input.
namespace
{
TEST(PelkoHostBedRegistrationsTest, TheShellListsTheBedCommandsAndScopesAndDumpsTheBed)
{
    TestFolder root("PelkoHostBedRegistrations");
    RunningHost host(root, 197);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    const std::string calledLine = "call DeviceBCMDumpBedConfig()";
    for (const char* line : {"flist DeviceBCM*", "flist DevRC*", "list", calledLine.c_str(), "flist DevRCS_State*"})
        program.Type(line);
    ASSERT_TRUE(program.WaitForErrorText("COMMAND TraceServer: flist DevRCS_State*")) << program.ErrorOutput();
    const std::string output = program.ErrorOutput();

    const std::string bedConfig = ShellAnswer(output, "flist DeviceBCM*");
    EXPECT_EQ((std::vector<std::string>{
                  "DeviceBCMDumpBedConfig([ int hwPosIdx [, int location ] ] )",
                  "DeviceBCMDumpShadowConfig([ int hwPosIdx [, int posIdx [, int location ] ] ])",
                  "DeviceBCMDumpUsrAccGridConfig(int drawer, int rack)",
                  "DeviceBCMDumpUsrAccGridUnit(int drawer, int rack, int unit)",
              }),
              ListedFunctions(bedConfig, "DeviceBCM"))
        << bedConfig;
    const std::string calibration = ShellAnswer(output, "flist DevRC*");
    EXPECT_EQ((std::vector<std::string>{
                  "DevRCS_State([int base, int domain])",
                  "DevRC_CMRState()",
                  "DevRC_CalibState([int (0)...5])",
                  "DevRC_GetCalibScanAlgorithm()",
                  "DevRC_RCPEstimators()",
                  "DevRC_SetCalibScanAlgorithm( [int 0...(1) ] )",
              }),
              ListedFunctions(calibration, "DevRC"))
        << calibration;

    const std::string scopes = ShellAnswer(output, "list");
    for (const char* name : {"DeviceBedControl", "DeviceBedConfigMgr", "DeviceRobotCalibStore", "DeviceRobotCalibration",
                             "DeviceRobotCalibrationGraph", "DeviceAutoCalib", "RobotCalibrationEngine", "RackTagHandle"})
        EXPECT_TRUE(std::regex_search(scopes, std::regex("\n +[0-9]+ " + std::string(name) + " +0x"))) << name << "\n" << scopes;

    const std::string called = ShellAnswer(output, calledLine);
    // One block per drawer position.
    for (const char* text : {"==========\nBed(RFID),HWPI=1,S=", "==========\nBed(RFID),HWPI=6,S=",
                             "executed 'DeviceBCMDumpBedConfig([ int hwPosIdx [, int location ] ] )'"})
        EXPECT_NE(std::string::npos, called.find(text)) << text << "\n" << called;
    host.Stop();
}
}  // namespace
