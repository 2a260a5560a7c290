#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

// A controller on port 9100 runs lists that wait on their clocks in real time, starts a numbered clock,
// bounds a list by its time-out and asks the clock manager for its dump.
namespace
{
TEST(PelkoHostClockTest, ListsWaitOnRealClocksAndAreBoundByTheirTimeOut)
{
    TestFolder root("PelkoHostClock");
    RunningHost host(root, 160);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(0, unit);
    controller.ExpectAnswers(unit, {
                                       {"COSY:NEW 5", "RA 00000 COSY:NEW 5"},
                                       {"COSY:CSTA 5,3,0.00", "RA 00000 COSY:CSTA 5,3,0.00"},
                                       {"COSY:AT 5,3,0.20,0,80100", "RA 00000 COSY:AT 5,3,0.20,0,80100"},
                                       {"COSY:WAIT 5,1.00", "RA 00000 COSY:WAIT 5,1.00"},
                                       {"COSY:WAIT 5,21474836.48", "RE 00502 COSY:WAIT 5,21474836.48"},
                                       {"COSY:NEW 6", "RA 00000 COSY:NEW 6"},
                                       {"COSY:TOT 6,0.50", "RA 00000 COSY:TOT 6,0.50"},
                                       {"COSY:WAIT 6,1000.00", "RA 00000 COSY:WAIT 6,1000.00"},
                                       {"COSY:TOT 6,4294967.30", "RE 00502 COSY:TOT 6,4294967.30"},
                                       {"COSY:STRT 5", "RA 00000 COSY:STRT 5"},
                                       {"COSY:STRT 6", "RA 00000 COSY:STRT 6"},
                                       {"~COSY:DBUG:CLK?", "RA 00000 ~COSY:DBUG:CLK"},
                                       {"~COSY:DBUG:CLIS? 7", "RE 00901 ~COSY:DBUG:CLIS 7"},
                                   });
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask(unit, "COSY:STAT?") == RunningHost::FirstCoreSequencerStat(0); }))
        << "list 5 has waited its second, list 6 has met its time-out";
    EXPECT_EQ("RA 00000 COSY:STRT 5", controller.Ask(unit, "COSY:STRT 5")) << "and runs again";
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask(unit, "COSY:STAT?") == RunningHost::FirstCoreSequencerStat(0); }));
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}

// The time set on one module core is the module's time: both cores answer it (once the set has reached
// the clock, which the answer to "TIME" may overtake) and keep it.
TEST(PelkoHostClockTest, ATimeSetOnOneCoreIsTheTimeOfBothCores)
{
    TestFolder root("PelkoHostClockTime");
    RunningHost host(root, 235);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t first = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, first);
    const uint16_t second = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, second);
    constexpr long SET = 1000000000;
    EXPECT_EQ("RA 00000 TIME 1000000000", controller.Ask(first, "TIME 1000000000"));
    // Seconds since the set, as a core answers them; -1 when it answers something else.
    const auto sinceSet = [&](uint16_t unit) {
        const std::string answer = controller.Ask(unit, "TIME?");
        const std::string head = "RA 00000 TIME ";
        return answer.rfind(head, 0) == 0 ? std::stol(answer.substr(head.size())) - SET : -1;
    };
    const auto atTheSetTime = [&](uint16_t unit) {
        const long seconds = sinceSet(unit);
        return seconds >= 0 && seconds < 60;
    };
    EXPECT_TRUE(WaitUntil([&] { return atTheSetTime(first) && atTheSetTime(second); }));
    for (int i = 0; i < 5; ++i)
        for (const uint16_t unit : {first, second})
            EXPECT_TRUE(atTheSetTime(unit)) << unit;
}
}  // namespace
