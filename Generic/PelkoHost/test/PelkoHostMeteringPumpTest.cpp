#include "RunningSampler.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// The calibrated metering pumps of the sampler core in the running program, seen from outside: their
// commands on port 9100, their jobs' events, their trace lines and their settings across a restart.
namespace
{
TEST(PelkoHostMeteringPumpTest, MeteringCommandsCheckTheirArgumentsAndKeepTheArmingUntilOnePasses)
{
    RunningSampler started("PelkoHostMeteringPumpCommands", 191);
    ASSERT_TRUE(started.ready);
    SamplerController& sampler = started.sampler;
    sampler.ExpectAnswers({
        {"~MD:BS:ARM 1,1,0", "RA 00000 ~MD:BS:ARM 1,1,0"},
        {"~MD:DRAW 2,5,0,60", "RE 00502 ~MD:DRAW 2,5.0,0.0,60.0"},
        {"~MD:DRAWC 0,5,3", "RE 00502 ~MD:DRAWC 0,5.0,3"},
        {"~MD:DRAW 0,5,0,120.5", "RE 00502 ~MD:DRAW 0,5.0,0.0,120.5"},
        {"~MD:EJECT 0,5,200,60", "RE 00502 ~MD:EJECT 0,5.0,200.0,60.0"},
        {"~MD:DRAW 0,-1,0,60", "RE 00502 ~MD:DRAW 0,-1.0,0.0,60.0"},
        {"~MD:DRAW 0,30000000,0,60", "RE 00502 ~MD:DRAW 0,30000000.0,0.0,60.0"},
        {"~MD:BS:ARM?", "RA 00000 ~MD:BS:ARM 1,1,0"},
        // Passes its checks: the job takes the arming, and the draw is shorter than the heads' distance.
        {"~MD:DRAW 0,5,0,60", "RA 00000 ~MD:DRAW 0,5.0,0.0,60.0"},
        {"~MD:BS:ARM?", "RA 00000 ~MD:BS:ARM 0,0,0"},
    });
    EXPECT_EQ(sampler.NextEvent("EV 33032"), "9");
}

TEST(PelkoHostMeteringPumpTest, EveryMovingJobReportsItsStartAndEndOnceWithItsChannel)
{
    RunningSampler started("PelkoHostMeteringPumpMoves", 192);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"DeviceCalibratedPeristalticPumps", "DeviceCalibratedPeristalticPumps_Job"}));
    SamplerController& sampler = started.sampler;
    const size_t from = started.host.Program().ErrorOutput().size();
    EXPECT_EQ(sampler.Ask("~MD:DRAW 0,5,0,60"), "RA 00000 ~MD:DRAW 0,5.0,0.0,60.0");
    EXPECT_EQ(sampler.NextEvent("EV 33030"), "0");
    EXPECT_EQ(sampler.NextEvent("EV 33031"), "0");
    EXPECT_TRUE(started.WaitForOutput("Finished DRAW, Reply=0 RA_DONE", from));
    EXPECT_EQ(sampler.Ask("~MD:EJECT 1,20,0,100"), "RA 00000 ~MD:EJECT 1,20.0,0.0,100.0");
    EXPECT_EQ(sampler.NextEvent("EV 33030"), "1");
    EXPECT_EQ(sampler.NextEvent("EV 33031"), "1");
    EXPECT_TRUE(started.WaitForOutput("Finished EJECT, Reply=0 RA_DONE", from));
    EXPECT_TRUE(started.WaitForOutput("METERING_HIGHFLOW_PERI-PUMP: no index channel.", from));
    // The proportional precision pump needs no index: the index jobs end at once.
    EXPECT_EQ(sampler.Ask("~MD:INIT 0,30"), "RA 00000 ~MD:INIT 0,30.0");
    EXPECT_TRUE(started.WaitForOutput("Finished INIT_DRAW, Reply=0 RA_DONE", from));
    EXPECT_TRUE(started.WaitForOutput("METERING_PREC_PERI-PUMP: doesnt't require index search.", from));
}
}  // namespace

namespace
{
TEST(PelkoHostMeteringPumpTest, ACalibrationOnTheSimulatedSensorFillsTheArmedRegister)
{
    RunningSampler started("PelkoHostMeteringPumpCalibration", 193);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"BubbleSensor", "DeviceCalibratedPeristalticPumps", "DeviceCalibratedPeristalticPumps_Job"}));
    SamplerController& sampler = started.sampler;
    // Quiet heads with a level step 200 ul into the draw; the valve head sees it 100 ul later.
    sampler.ExpectAnswers({
        {"~MD:BS:SIM:CHAN_PRM 0,500,10000,0", "RA 00000 ~MD:BS:SIM:CHAN_PRM 0,500,10000,0"},
        {"~MD:BS:SIM:CHAN_PRM 1,500,10000,0", "RA 00000 ~MD:BS:SIM:CHAN_PRM 1,500,10000,0"},
        {"~MD:BS:SIM:ADD 0,200,0", "RA 00000 ~MD:BS:SIM:ADD 0,200.0,0.0"},
        {"~MD:BS:SIM:ADD 0,1,0.1", "RA 00000 ~MD:BS:SIM:ADD 0,1.0,0.1"},
        {"~MD:BS:SIM:ON 1", "RA 00000 ~MD:BS:SIM:ON 1"},
        {"~MD:BS:CHAN_PRM 0,50,100,100,0", "RA 00000 ~MD:BS:CHAN_PRM 0,50.0,100.0,100.0,0"},
        {"~MD:BS:CHAN_PRM 1,50,100,100,0", "RA 00000 ~MD:BS:CHAN_PRM 1,50.0,100.0,100.0,0"},
        {"~MD:BS:CAL_EM 1", "RA 00000 ~MD:BS:CAL_EM 1"},
        {"~MD:BS:VOLDIST 100", "RA 00000 ~MD:BS:VOLDIST 100.000"},
        {"~MD:CAL_REG 2", "RA 00000 ~MD:CAL_REG 2"},
        {"~MD:BS:ARM 1,1,0", "RA 00000 ~MD:BS:ARM 1,1,0"},
    });
    const size_t from = started.host.Program().ErrorOutput().size();
    EXPECT_EQ(sampler.Ask("~MD:DRAW 0,400,0,60"), "RA 00000 ~MD:DRAW 0,400.0,0.0,60.0");
    EXPECT_EQ(sampler.Ask("~MD:BS:ARM?"), "RA 00000 ~MD:BS:ARM 0,0,0");
    EXPECT_EQ(sampler.NextEvent("EV 33030"), "0");
    EXPECT_EQ(sampler.NextEvent("EV 33031"), "0");
    ASSERT_TRUE(started.WaitForOutput("Finished DRAW, Reply=0 RA_DONE", from));
    const std::string output = started.host.Program().ErrorOutput().substr(from);
    EXPECT_NE(output.find(" Calibration: captured events, VolumePerTurn_ul="), std::string::npos) << output;
    const std::string answer = sampler.Ask("~MD:VPT_CAL? 0,2");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(answer, parts, std::regex("RA 00000 ~MD:VPT_CAL 0,2,([0-9.]+),60\\.0"))) << answer;
    EXPECT_NEAR(std::stod(parts[1]), 100, 2);
}
}  // namespace
