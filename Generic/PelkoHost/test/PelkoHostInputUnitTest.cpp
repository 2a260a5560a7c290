#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

// A controller on port 9100 works with the input unit of the running program's first module core (the
// other one is reached across the bus); what the run coordination keeps in non-volatile memory is there
// again after a restart.
namespace
{
TEST(PelkoHostInputUnitTest, AControllerOpensTheInputUnitOfTheModuleCoreAndTheRunCoordinationAnswers)
{
    TestFolder root("PelkoHostInputUnit");
    RunningHost host(root, 50);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
        // A run is started by the system's analysis, never from a host unit.
        {"RUN", "RA 00502 RUN"},
        {"RUNL", "RA 00502 RUNL"},
        {"~ACT:STMBLK?", "RA 00000 ~ACT:STMBLK 715827.87"},
        {"~ACT:STPTS?", "RA 00799 ~ACT:STPTS "},
        // The non-volatile memory's assert flag, set and asked through the parser's own handler.
        {"NV:~ASSERT?", "RA 00000 NV:~ASSERT 0"},
        {"NV:~ASSERT 1", "RA 00000 NV:~ASSERT 1"},
        {"NV:~ASSERT?", "RA 00000 NV:~ASSERT 1"},
    });
    // A unit of a module that the program does not run is refused.
    EXPECT_EQ(HostController::REFUSED, controller.Open("P5107K", "IN"));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}

TEST(PelkoHostInputUnitTest, TheFpgaDebugCommandsAndTheTagInstructionsAnswerInTheModuleCore)
{
    TestFolder root("PelkoHostInputUnitHardware");
    RunningHost host(root, 53);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
        // The static core's simulated FPGA, written and read back in both areas.
        {"~FPGA 1024,4660,22136", "RA 00000 ~FPGA 1024,4660,22136"},
        {"~FPGA? 1024,2", "RA 00000 ~FPGA 1024,2,\"0x1234, 0x5678\""},
        {"~FPGA2 64,-2", "RA 00000 ~FPGA2 64,-2"},
        {"~FPGA2? 64", "RA 00000 ~FPGA2 64,1,\"0xfffffffe\""},
        {"~FPGA:DUMP 1024,2", "RA 00000 ~FPGA:DUMP 1024,2"},
        {"FPGA:~FILE?", "RA 00000 FPGA:~FILE \"Simul\""},
        // The static core's tag handler knows the connector's tag, the fraction collector's valve, tubing and
        // test tags, the robot's three motor tags and the bed's six rack tags only: every instruction on
        // another tag answers 616.
        {"TAG:TAGS?", "RA 00000 TAG:TAGS \"DQN, FRACVALV, Motor01, Motor02, Motor03, PTB_D1C1, PTB_D1C2, PTB_D2C1, "
                      "PTB_D2C2, PTB_D3C1, PTB_D3C2, TUBING, TestTest\""},
        {"TAG:~TEST? \"COL1\"", "RE 00616 TAG:~TEST \"COL1\""},
        {"TAG:ACT \"COL1\"", "RE 00616 TAG:ACT \"COL1\""},
        {"TAG:DEACT \"COL1\"", "RE 00616 TAG:DEACT \"COL1\""},
        {"TAG:FIELDS? \"COL1\"", "RE 00616 TAG:FIELDS \"COL1\""},
        {"TAG:SET \"COL1\",\"T1\",\"UL\",\"1\"", "RE 00616 TAG:SET \"COL1\",\"T1\",\"UL\",\"1\""},
        {"TAG:GET? \"COL1\",\"T1\"", "RE 00616 TAG:GET \"COL1\",\"T1\""},
        {"TAG:DEL \"COL1\",\"T1\"", "RE 00616 TAG:DEL \"COL1\",\"T1\""},
        {"TAG:~CONFIG \"COL1\",1,2", "RE 00616 TAG:~CONFIG \"COL1\",1,2"},
        {"TAG:~CONFIG? \"COL1\"", "RE 00616 TAG:~CONFIG \"COL1\""},
        {"TAG:STAT? \"COL1\"", "RE 00616 TAG:STAT \"COL1\""},
        {"TAG:MEM? \"COL1\"", "RE 00616 TAG:MEM \"COL1\""},
        {"TAG:DUMP \"COL1\"", "RE 00616 TAG:DUMP \"COL1\""},
        {"TAG:~TEST \"COL1\",5", "RE 00616 TAG:~TEST \"COL1\",5"},
        {"TAG:UNLOCK \"COL1\",\"ABCDEF\"", "RE 00616 TAG:UNLOCK \"COL1\",\"ABCDEF\""},
        {"TAG:CLEAR \"COL1\"", "RE 00616 TAG:CLEAR \"COL1\""},
    });
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}

TEST(PelkoHostInputUnitTest, TheAnalysisStampAndIdsAreKeptAcrossARestart)
{
    TestFolder root("PelkoHostInputUnitRestart");
    {
        RunningHost host(root, 51);
        ASSERT_TRUE(host.Ready());
        HostController controller(host);
        const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        for (const char* line : {"~ASMP 4094", "~ANID 17", "~BTID 5", "~RUID 3"})
            EXPECT_EQ("RA 00000 " + std::string(line), controller.Ask(unit, line));
    }
    RunningHost host(root, 52);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t first = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, first);
    EXPECT_EQ("RA 00000 ~ASMP 4094", controller.Ask(first, "~ASMP?"));
    EXPECT_EQ("RA 00000 ~ANID 17", controller.Ask(first, "~ANID?"));
    EXPECT_EQ("RA 00000 ~BTID 5", controller.Ask(first, "~BTID?"));
    EXPECT_EQ("RA 00000 ~RUID 3", controller.Ask(first, "~RUID?"));
}
}  // namespace

// Every answer carries its head and a reply code: a line of separators alone, and a nickname longer
// than a nickname may be, which is refused with the code of a parameter out of its range.
TEST(PelkoHostInputUnitTest, ALineWithoutInstructionsAndATooLongNicknameAnswerWithTheirCodes)
{
    TestFolder root("PelkoHostInputUnitCodes");
    RunningHost host(root, 235);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {
        {";;;;;", "RE 00503 "},
        {"NAME \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\"", "RE 00502 NAME \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\""},
        {"NAME?", "RA 00000 NAME \"\""},
        {"NAME \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\"", "RA 00000 NAME \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\""},
        {"NAME?", "RA 00000 NAME \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\""},
    });
}
