#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

// The trace-signal probe and the diagnostic channels from outside: the static main runs the PWM
// process; the debug shell publishes a converter channel as a trace point of the raw-data manager's
// block, whose listing on port 9100 shows it; an address that is no readable memory is refused and the
// program runs on.
namespace
{
TEST(PelkoHostTraceProbeTest, TheShellPublishesAConverterChannelThatTheManagersListingShows)
{
    TestFolder root("PelkoHostTraceProbe");
    RunningHost host(root, 251);
    ASSERT_TRUE(host.Ready());
    std::map<std::string, int> counts = host.ProcessCounts();
    EXPECT_EQ(1, counts["DiagPWM"]) << host.Program().ErrorOutput();
    EXPECT_EQ(0, counts["DiagADC"]) << "the main module's converter channels are passive";

    ChildProcess& program = host.Program();
    program.Type("xcall RawDataManagerProcess TPAdc(5000, 64)");
    EXPECT_TRUE(program.WaitForErrorText("Successfully executed 'TPAdc(")) << program.ErrorOutput();
    program.Type("xcall RawDataManagerProcess TPInt32Ptr(5000, 0x10)");
    EXPECT_TRUE(program.WaitForErrorText("Parameter error when executing 'TPInt32Ptr(")) << program.ErrorOutput();
    program.Type("xcall RawDataManagerProcess TPInfo()");
    EXPECT_TRUE(program.WaitForErrorText("  28 | ADC_64")) << program.ErrorOutput();

    // Each module core has a raw-data manager; the shell's call reaches the one of the first core in start
    // order, every time: its listing shows the point after the robot's points, and the TP signal the call
    // assigned beside those the robot defined. The other core has its wash pumps' points and no signal.
    const struct
    {
        const char* core;
        std::string points;
        std::string signals;
    } cores[] = {
        {RunningHost::FIRST_CORE_TYPE, RobotTracePointListing("28,ADC_64;"),
         "LIX0001 TPLIST, T\n5000,5,28,ADC_64;5001,5,-,-;5002,5,-,-;5003,5,-,-;5004,5,-,-;"
         "5005,200,-,-;5006,200,-,-;5007,200,-,-;5008,200,-,-;5009,200,-,-;\n"},
        {RunningHost::SECOND_CORE_TYPE, "LIX0001 TPINFOS, T\n0,NeedleVal;1,NeedleDetWinDiff;2,NeedleRMS;3,NeedleRMSAvg;4,NeedleRMSAvgDec;"
                                          "5,NeedleRMSAvgDecIIR;6,NeedleEdgeThrshCurr;7,NeedleEdgeHeightWithinBracket;8,ValveVal;"
                                          "9,ValveDetWinDiff;10,ValveRMS;11,ValveRMSAvg;12,ValveRMSAvgDec;13,ValveRMSAvgDecIIR;"
                                          "14,ValveEdgeThrshCurr;15,ValveEdgeHeightWithinBracket;16,InjMot_Steps;17,InjMot_ActPos;"
                                          "18,InjValveStatusReg;19,WP-1;20,WP-2;\n", "LIX0000 TPLIST, T\n\n"},
    };
    for (const auto& each : cores)
    {
        HostController controller(host);
        Listings listings(controller, each.core);
        ASSERT_TRUE(listings.Opened()) << each.core << program.ErrorOutput();
        EXPECT_EQ(each.points, listings.List("TPINFOS")) << each.core;
        EXPECT_EQ(each.signals, listings.List("TPLIST")) << each.core;
    }
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
}

// A controller asks the static core's converter and PWM channels through either module core's parser:
// the channels the static main built answer, the first channel beyond them is refused.
TEST(PelkoHostTraceProbeTest, TheModuleCoresAnswerTheConverterAndPwmQueries)
{
    TestFolder root("PelkoHostDiagChannels");
    RunningHost host(root, 252);
    ASSERT_TRUE(host.Ready());
    for (const char* core : {RunningHost::FIRST_CORE_TYPE, RunningHost::SECOND_CORE_TYPE})
    {
        SCOPED_TRACE(core);
        HostController controller(host);
        const uint16_t unit = controller.OpenOnceKnown(core, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        const struct
        {
            const char* line;
            const char* answer;
        } queries[] = {
            {"~ADC? 0", "RA 00000 ~ADC 0,"},
            {"~ADC? 95", "RA 00000 ~ADC 95,"},
            {"~ADC? 96", "RE 00502 ~ADC 96"},
            {"~PWM? 3", "RA 00000 ~PWM 3,"},
            {"~PWM? 4", "RE 00502 ~PWM 4"},
        };
        for (const auto& query : queries)
        {
            const std::string answer = controller.Ask(unit, query.line);
            EXPECT_EQ(0u, answer.rfind(query.answer, 0)) << query.line << ": " << answer;
        }
    }
    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.Program().ErrorOutput();
}
}  // namespace
