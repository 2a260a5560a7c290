#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

// A controller on port 9100 defines a sequencer list in the first module core, runs it and asks about
// it; every dynamic core runs the sequencer's four processes.
namespace
{
TEST(PelkoHostSequencerTest, AControllerDefinesAndRunsAListOfInstructionElements)
{
    TestFolder root("PelkoHostSequencer");
    RunningHost host(root, 140);
    ASSERT_TRUE(host.Ready());
    std::map<std::string, int> counts = host.ProcessCounts();
    for (const char* name : {"Cosy", "SyncManager", "CounterManager", "ClockManager"})
        EXPECT_EQ(2, counts[name]) << name;
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    const struct
    {
        const char* line;
        const char* answer;
    } lines[] = {
        {"COSY:NEW 5,1,'rinse'", "RA 00000 COSY:NEW 5,1,\"rinse\""},
        {"COSY:IPAR 5,'~FORCE:REPLY \"RA\",0'", "RA 00000 COSY:IPAR 5,'~FORCE:REPLY \"RA\",0'"},
        {"COSY:ISEQ 5,'~FORCE:REPLY \"RA\",0'", "RA 00000 COSY:ISEQ 5,'~FORCE:REPLY \"RA\",0'"},
        {"COSY:ACT? 5", "RE 00902 COSY:ACT 5"},
        {"COSY:STRT 5", "RA 00000 COSY:STRT 5"},
        {"COSY:NEW -2", "RE 00907 COSY:NEW -2"},
        {"COSY:STRT 6", "RE 00901 COSY:STRT 6"},
        {"COSY:DUMP 6", "RE 00901 COSY:DUMP 6"},
        {"COSY:DUMP 5", "RA 00000 COSY:DUMP 5"},
        {"~COSY:MAPSYNC 80001,80002", "RA 00000 ~COSY:MAPSYNC 80001,80002"},
        {"~COSY:MAPSYNC 1,89999", "RE 00502 ~COSY:MAPSYNC 1,89999"},
        {"~COSY:MAPSYNC? 80001", "RA 00000 ~COSY:MAPSYNC 80001,80002"},
        {"COSY:SND 80001", "RA 00000 COSY:SND 80001"},
        {"~COSY:DBUG:SYNC?", "RA 00000 ~COSY:DBUG:SYNC"},
        {"~COSY:ERASESYNCMAP 80001", "RA 00000 ~COSY:ERASESYNCMAP 80001"},
        {"~COSY:MAPSYNC? 80001", "RA 00000 ~COSY:MAPSYNC 80001,-1"},
        // The answer of the list's instruction comes at once, its completion sync after 600 s.
        {"COSY:NEW 7", "RA 00000 COSY:NEW 7"},
        {"COSY:ISEQ 7,'~FORCE:REPLY \"RA\",0,600'", "RA 00000 COSY:ISEQ 7,'~FORCE:REPLY \"RA\",0,600'"},
        {"COSY:STRT 7", "RA 00000 COSY:STRT 7"},
        {"COSY:ACT? 7", "RA 00000 COSY:ACT 7,\"COSY:ISEQ 7,'~FORCE:REPLY \"RA\",0,600'\""},
        {"COSY:STOP 7", "RA 00000 COSY:STOP 7"},
    };
    for (const auto& row : lines)
    {
        const std::string answer = controller.Ask(unit, row.line);
        EXPECT_EQ(row.answer, answer) << row.line;
        ASSERT_FALSE(answer.empty()) << "the program stopped answering:\n" << host.Program().ErrorOutput();
    }
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask(unit, "COSY:STAT?") == RunningHost::FirstCoreSequencerStat(0); }));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}
}  // namespace
