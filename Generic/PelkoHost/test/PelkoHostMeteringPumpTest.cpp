/*
 * Each test starts a real program with the sampler core, drives it by text commands and judges it
 * by three things: the answer to each command, the events that follow, and the trace on the error
 * output. An answer comes when a command is accepted or refused, while the job it starts goes on,
 * so the tests wait for an event or a "Finished" line before they look at results. Trace scopes
 * are switched on before the job whose lines are wanted. The output's size is noted beforehand as
 * well, so that older text cannot satisfy a search.
 */
#include "HostListings.h"
#include "RunningSampler.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <sys/wait.h>

// The calibrated metering pumps of the sampler core in the running program, seen from outside: their
// commands on port 9100, their jobs' events, their trace lines and their settings across a restart.
namespace
{
// The order of the rows carries the test: the sensor is armed first, six faulty metering commands
// follow, and the query still reads 1,1,0. Only then does a valid draw run, after which the same
// query reads 0,0,0. A query after the valid draw alone could not tell which command had taken the
// arming.
TEST(PelkoHostMeteringPumpTest, MeteringCommandsCheckTheirArgumentsAndKeepTheArmingUntilOnePasses)
{
    RunningSampler started("PelkoHostMeteringPumpCommands", 191);
    ASSERT_TRUE(started.ready);
    SamplerController& sampler = started.sampler;
    // Refusals repeat the arguments as they were parsed, so a 5 comes back as 5.0 even with RE
    // 00502. The faulty rows mostly differ from a valid command in one argument: the pump number
    // 2, the volumes -1 and 30000000, or the speed 120.5.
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

// Event 33030 marks a job's start and 33031 its end, and both carry the pump's channel. The draw
// runs on channel 0 and the eject on channel 1, so a late or repeated report of the draw would
// show up as a 0 where the eject's 1 is expected.
TEST(PelkoHostMeteringPumpTest, EveryMovingJobReportsItsStartAndEndOnceWithItsChannel)
{
    RunningSampler started("PelkoHostMeteringPumpMoves", 192);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"DeviceCalibratedPeristalticPumps"}));
    SamplerController& sampler = started.sampler;
    // One offset serves the whole test because the awaited lines differ in their text: "Finished
    // DRAW" is not contained in "Finished INIT_DRAW", so the index job cannot be mistaken for the
    // draw.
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
// The numbers are chosen to agree. The needle head sees the step at 200 ul and the valve head at
// 300 ul, both inside the 400 ul draw, so both events can be captured. The measured 100 ul equal
// the distance set with VOLDIST, so the calibration should confirm the pump's 100 ul per turn. A
// draw ending before 300 ul would leave the second head without its event.
TEST(PelkoHostMeteringPumpTest, ACalibrationOnTheSimulatedSensorFillsTheArmedRegister)
{
    RunningSampler started("PelkoHostMeteringPumpCalibration", 193);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"BubbleSensor", "DeviceCalibratedPeristalticPumps"}));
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
    // The arming is already gone once the draw is accepted; the job need not have ended.
    EXPECT_EQ(sampler.Ask("~MD:BS:ARM?"), "RA 00000 ~MD:BS:ARM 0,0,0");
    EXPECT_EQ(sampler.NextEvent("EV 33030"), "0");
    EXPECT_EQ(sampler.NextEvent("EV 33031"), "0");
    // The output is copied once below and searched without waiting, and the register is read after
    // it, so the job has to be finished here.
    ASSERT_TRUE(started.WaitForOutput("Finished DRAW, Reply=0 RA_DONE", from));
    const std::string output = started.host.Program().ErrorOutput().substr(from);
    EXPECT_NE(output.find(" Calibration: captured events, VolumePerTurn_ul="), std::string::npos) << output;
    const std::string answer = sampler.Ask("~MD:VPT_CAL? 0,2");
    std::smatch parts;
    // The match keeps positions inside the answer, which therefore needs a named string that
    // outlives it. The assertion ends the test on a mismatch; otherwise the empty group would make
    // std::stod throw.
    ASSERT_TRUE(std::regex_match(answer, parts, std::regex("RA 00000 ~MD:VPT_CAL 0,2,([0-9.]+),60\\.0"))) << answer;
    EXPECT_NEAR(std::stod(parts[1]), 100, 2);
}
}  // namespace

namespace
{
TEST(PelkoHostMeteringPumpTest, SettingsAreCheckedKeptWhileAJobOwnsTheSensorAndTheNominalsSurviveARestart)
{
    // The folder is declared outside the inner block so that it outlives the first program: the
    // second one starts on the same files, and that is what makes this a restart.
    TestFolder root("PelkoHostMeteringPumpSettings");
    {
        RunningHost host(root, 194);
        SamplerController sampler(host);
        ASSERT_TRUE(host.Ready() && sampler.Opened() && sampler.StartUpEnded());
        // The rows build on each other. The nominal becomes 200 before the calibration values are
        // tried, of which 240 is refused and 210 taken. LIGHT repeats -0.5,2.0 as sent, but its
        // query shows the limited 0.0,1.0, whereas NE already answers with the limited values: 0
        // becomes 1 and 0.9 becomes 0.5. At 200 ul per turn the closing draw of 1600 ul takes
        // eight turns, which leaves time for the commands sent during the job.
        sampler.ExpectAnswers({
            {"~MD:BS:PRMS?", "RA 00000 ~MD:BS:PRMS \"(init)\",\"LIN=0,LIV=0,AP=0,CPN(AWSS=50,EDTS=0,EDWL=100,EI=0),"
                             "CPV(AWSS=50,EDTS=0,EDWL=100,EI=0),NE(WL=10,AWL=200,AWDL=200,IIRC=0.05)\""},
            {"~MD:VPT_NOM 0,29.9", "RE 00502 ~MD:VPT_NOM 0,29.9"},
            {"~MD:VPT_NOM 0,200", "RA 00000 ~MD:VPT_NOM 0,200.0"},
            {"~MD:VPT_CAL 0,1,240,60", "RE 00502 ~MD:VPT_CAL 0,1,240.0,60.0"},
            {"~MD:VPT_CAL 0,1,210,60", "RA 00000 ~MD:VPT_CAL 0,1,210.0,60.0"},
            {"~MD:VPT_CAL? 0,5", "RA 00000 ~MD:VPT_CAL 0,5,0.0,0.0"},
            {"~MD:BS:VOLDIST 5", "RE 00502 ~MD:BS:VOLDIST 5.000"},
            {"~MD:BS:VOLDIST 500", "RA 00000 ~MD:BS:VOLDIST 500.000"},
            {"~MD:BS:LIGHT -0.5,2", "RA 00000 ~MD:BS:LIGHT -0.5,2.0"},
            {"~MD:BS:LIGHT?", "RA 00000 ~MD:BS:LIGHT 0.0,1.0"},
            // A noise window longer than a head keeps is refused and nothing is held; up to it the values
            // are taken, those below 1 raised.
            {"~MD:BS:NE 2147483647,2147483647,2147483647,2147483647",
             "RE 00502 ~MD:BS:NE 2147483647,2147483647,2147483647,2147483647.0"},
            {"~MD:BS:NE 10,200,1001,0.05", "RE 00502 ~MD:BS:NE 10,200,1001,0.05"},
            {"~MD:BS:NE?", "RA 00000 ~MD:BS:NE 10,200,200,0.050000001"},
            {"~MD:BS:NE 0,1000,1000,0.9", "RA 00000 ~MD:BS:NE 1,1000,1000,0.5"},
            {"~MD:BS:NE?", "RA 00000 ~MD:BS:NE 1,1000,1000,0.5"},
            {"~MD:BS:SIM:ADD 0,0.0005,0.5", "RE 00502 ~MD:BS:SIM:ADD 0,0.0005,0.5"},
            {"~MD:BS:PRMS:LOAD \"none\"", "RE 00502 ~MD:BS:PRMS:LOAD \"none\""},
            {"~MD:BS:ARM 1,0,0", "RA 00000 ~MD:BS:ARM 1,0,0"},
            {"~MD:DRAW 0,1600,0,60", "RA 00000 ~MD:DRAW 0,1600.0,0.0,60.0"},
        });
        // The start event shows that the job is running; without this wait the next commands could
        // arrive before it owns the sensor.
        EXPECT_EQ(sampler.NextEvent("EV 33030"), "0");
        // The job owns the sensor: the value is held, the apply refused; the simulation switch answers 0.
        sampler.ExpectAnswers({
            {"~MD:BS:CAL_EM 1", "RE 00502 ~MD:BS:CAL_EM 1"},
            {"~MD:BS:CAL_EM?", "RA 00000 ~MD:BS:CAL_EM 1"},
            {"~MD:BS:SIM:ON 0", "RA 00000 ~MD:BS:SIM:ON 0"},
        });
        // After the end event the sensor is free again, and the command refused a moment ago is
        // accepted unchanged.
        EXPECT_EQ(sampler.NextEvent("EV 33031"), "0");
        EXPECT_EQ(sampler.Ask("~MD:BS:CAL_EM 1"), "RA 00000 ~MD:BS:CAL_EM 1");
        // The 34 characters reach just past the name. The star after "(init)" was absent in the
        // first query and shows that the settings have changed since.
        EXPECT_EQ(sampler.Ask("~MD:BS:PRMS?").substr(0, 34), "RA 00000 ~MD:BS:PRMS \"(init)*\",\"LI");
        host.Stop();
    }
    RunningHost host(root, 194);
    SamplerController sampler(host);
    ASSERT_TRUE(host.Ready() && sampler.Opened() && sampler.StartUpEnded());
    // The nominal of pump 0 and the heads' distance come back from the folder, while calibration
    // register 1, which held 210.0, reads zero again. Pump 1 was never set and shows its own
    // nominal of 300.
    sampler.ExpectAnswers({
        {"~MD:VPT_NOM? 0", "RA 00000 ~MD:VPT_NOM 0,200.0"},
        {"~MD:VPT_NOM? 1", "RA 00000 ~MD:VPT_NOM 1,300.0"},
        {"~MD:BS:VOLDIST?", "RA 00000 ~MD:BS:VOLDIST 500.000"},
        {"~MD:VPT_CAL? 0,1", "RA 00000 ~MD:VPT_CAL 0,1,0.0,0.0"},
    });
}

TEST(PelkoHostMeteringPumpTest, RegistersAreListedAndTheShellWritesTheSensorsState)
{
    RunningSampler started("PelkoHostMeteringPumpLists", 195);
    ASSERT_TRUE(started.ready);
    HostController controller(started.host);
    // The pump commands belong to the sampler core, so both the request unit and the list unit are
    // opened on the second core type.
    Listings listings(controller, RunningHost::SECOND_CORE_TYPE);
    ASSERT_TRUE(listings.Opened());
    EXPECT_EQ(listings.Ask("~MD:VPT_CAL 1,9,300,150"), "RA 00000 ~MD:VPT_CAL 1,9,300.0,150.0");
    // The names r0 to r62 fill the store: with "(init)", which the listing shows too, that makes
    // 64 entries. A new name, r63, is then refused, while r5 is accepted because it already has
    // its place.
    for (int index = 0; index < 63; ++index)
        ASSERT_EQ(listings.Ask("~MD:BS:PRMS:SAVE \"r" + std::to_string(index) + "\"").substr(0, 8), "RA 00000");
    EXPECT_EQ(listings.Ask("~MD:BS:PRMS:SAVE \"r63\"").substr(0, 8), "RE 00502");
    EXPECT_EQ(listings.Ask("~MD:BS:PRMS:SAVE \"r5\"").substr(0, 8), "RA 00000");
    // Loading a register applies it; the device's scope shows the settings' lines.
    ChildProcess& program = started.host.Program();
    ASSERT_TRUE(started.Trace({"DeviceCalibratedPeristalticPumps"}));
    size_t from = program.ErrorOutput().size();
    EXPECT_EQ(listings.Ask("~MD:BS:PRMS:LOAD \"r64\"").substr(0, 8), "RE 00502");
    EXPECT_EQ(listings.Ask("~MD:BS:PRMS:LOAD \"r5\"").substr(0, 8), "RA 00000");
    EXPECT_TRUE(started.WaitForOutput("DeviceCalibratedPeristalticPumps: bubble-sensor settings 'r64' not found.", from));
    EXPECT_TRUE(started.WaitForOutput("DeviceCalibratedPeristalticPumps: bubble-sensor settings applied.", from));
    // The request is in lower case, the title comes back in upper case. Position 0 means that the
    // listing has to begin with this text; registers never set are listed with zeros. The list
    // prints 300 where the command's answer prints 300.0.
    const std::string registers = listings.List("~mcr");
    EXPECT_EQ(registers.find("LIX0001 ~MCR, T\n0,0,0,0;0,1,0,0;"), 0u) << registers;
    EXPECT_NE(registers.find("1,9,300,150"), std::string::npos) << registers;
    const std::string settings = listings.List("~BS_SET");
    EXPECT_NE(settings.find("\"r5\",\"LIN=0,LIV=0,AP=0,CPN(AWSS=50"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"(init)\",\"LIN=0"), std::string::npos) << settings;

    // The offset is taken anew so that only lines written after the shell call count.
    from = program.ErrorOutput().size();
    program.Type("call BubbleSensor_State()");
    EXPECT_TRUE(started.WaitForOutput("BSCP: Params: MotorLink=", from));
    EXPECT_TRUE(started.WaitForOutput("BSCP: Status: NOTCHECKED ", from));
}

TEST(PelkoHostMeteringPumpTest, AGyratingPistonDrawRunsItsPassiveStretchesAtTurboSpeed)
{
    RunningSampler started("PelkoHostMeteringPumpTurbo", 196);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"DeviceCalibratedPeristalticPumps"}));
    ChildProcess& program = started.host.Program();
    SamplerController& sampler = started.sampler;
    size_t from = program.ErrorOutput().size();
    program.Type("call DeviceCPP_SetType(1)");
    // A typed shell line has no answer on the controller's side, so its trace line is the sign
    // that the new pump type is in force before the draw is sent.
    ASSERT_TRUE(started.WaitForOutput("Volume-model-type=1 'GyratingPistonPump'", from));
    EXPECT_EQ(sampler.Ask("~MD:DEADMOVETURBO 90"), "RA 00000 ~MD:DEADMOVETURBO 90.0");
    ASSERT_TRUE(started.WaitForOutput("Turbo-mode on with 90RPM", from));
    from = program.ErrorOutput().size();
    // Half a turn of volume from the turn's start: 2 to 178 degrees at turbo speed, then the active half.
    EXPECT_EQ(sampler.Ask("~MD:DRAW 0,50,0,60"), "RA 00000 ~MD:DRAW 0,50.0,0.0,60.0");
    // The wait accepts any reply code, so a failed draw is reported by the check below with its
    // whole trace instead of by a timeout.
    ASSERT_TRUE(started.WaitForOutput("Finished DRAW, Reply=", from));
    const std::string output = program.ErrorOutput().substr(from);
    EXPECT_NE(output.find("Finished DRAW, Reply=0 RA_DONE"), std::string::npos) << output;
    EXPECT_NE(output.find(": Turbo mode ENabled"), std::string::npos) << output;
    // The counts fit 4000 per turn: 2 degrees are 22 counts and 178 degrees are 1978. The passive
    // half ends at 2000, and 50 of the 100 ul per turn need half of the active half, another 1000
    // counts, so the move ends at 3000.
    EXPECT_NE(output.find(": Normal move: 0cnts -> 22cnts..."), std::string::npos) << output;
    EXPECT_NE(output.find(": Turbo move: 22cnts -> 1978cnts..."), std::string::npos) << output;
    EXPECT_NE(output.find(": Normal move: 1978cnts -> 3000cnts..."), std::string::npos) << output;
    // The flag lasts one metering job.
    from = program.ErrorOutput().size();
    EXPECT_EQ(sampler.Ask("~MD:DRAW 0,10,0,60"), "RA 00000 ~MD:DRAW 0,10.0,0.0,60.0");
    ASSERT_TRUE(started.WaitForOutput("Finished DRAW, Reply=0 RA_DONE", from));
    // That a line is missing proves something only because the job's end was awaited first.
    EXPECT_EQ(program.ErrorOutput().find(": Turbo move: ", from), std::string::npos);
    EXPECT_NE(program.ErrorOutput().find(": Turbo mode disabled", from), std::string::npos);
}
}  // namespace

namespace
{
// Here the third arming flag is set instead of the second, which the calibration uses, and only
// head 0 is set up. The draw asks for 1000 ul, far more than needed, so that a missed stop shows
// clearly in the passed volume.
TEST(PelkoHostMeteringPumpTest, ABubbleAtTheControlHeadStopsTheDrawItsDistanceLater)
{
    RunningSampler started("PelkoHostMeteringPumpControl", 190);
    ASSERT_TRUE(started.ready);
    ASSERT_TRUE(started.Trace({"BubbleSensor", "DeviceCalibratedPeristalticPumps"}));
    SamplerController& sampler = started.sampler;
    sampler.ExpectAnswers({
        {"~MD:BS:SIM:CHAN_PRM 0,500,10000,0", "RA 00000 ~MD:BS:SIM:CHAN_PRM 0,500,10000,0"},
        {"~MD:BS:SIM:ADD 0,200,0", "RA 00000 ~MD:BS:SIM:ADD 0,200.0,0.0"},
        {"~MD:BS:SIM:ADD 0,1,0.1", "RA 00000 ~MD:BS:SIM:ADD 0,1.0,0.1"},
        {"~MD:BS:SIM:ON 1", "RA 00000 ~MD:BS:SIM:ON 1"},
        {"~MD:BS:CHAN_PRM 0,50,100,100,0", "RA 00000 ~MD:BS:CHAN_PRM 0,50.0,100.0,100.0,0"},
        {"~MD:BS:CTRL_SENS 0", "RA 00000 ~MD:BS:CTRL_SENS 0"},
        {"~MD:BS:CTRL_EM 1", "RA 00000 ~MD:BS:CTRL_EM 1"},
        {"~MD:BS:CTRL_VD 50", "RA 00000 ~MD:BS:CTRL_VD 50.000"},
        {"~MD:BS:ARM 1,0,1", "RA 00000 ~MD:BS:ARM 1,0,1"},
    });
    const size_t from = started.host.Program().ErrorOutput().size();
    EXPECT_EQ(sampler.Ask("~MD:DRAW 0,1000,0,60"), "RA 00000 ~MD:DRAW 0,1000.0,0.0,60.0");
    ASSERT_TRUE(started.WaitForOutput("Finished DRAW, Reply=", from));
    const std::string output = started.host.Program().ErrorOutput().substr(from);
    EXPECT_NE(output.find("Finished DRAW, Reply=0 RA_DONE"), std::string::npos) << output;
    EXPECT_NE(output.find(" Control: captured event-to-stop, Control_VolumePerTurn_ul=100"), std::string::npos) << output;
    EXPECT_NE(output.find(" => Status: Executed, in time"), std::string::npos) << output;
    // The stop lies 50 ul after the bubble at 200 ul: the pump ends there, not after 1000 ul.
    std::smatch parts;
    ASSERT_TRUE(std::regex_search(output, parts, std::regex("Event Processing finished, State_VolumePassed_nom_ul=([0-9.]+)")))
        << output;
    // The bubble at 200 ul plus the control distance of 50 ul gives 250 ul, with 5 ul of
    // tolerance.
    EXPECT_NEAR(std::stod(parts[1]), 250, 5);
}
}  // namespace

namespace
{
// The value of the latest point of a 32-bit source ("... : value"); none before the first point.
std::optional<long> LatestPoint(SamplerController& sampler, const std::string& source)
{
    // The source goes into the pattern unescaped, so it has to be plain digits. The whole answer
    // must match: a refusal, another source or another point type yields no value, just like a
    // source without a point, and callers can simply ask again.
    const std::string answer = sampler.Ask("RAWD:SIG:DATA? " + source);
    std::smatch parts;
    if (!std::regex_match(answer, parts, std::regex("RA 00000 RAWD:SIG:DATA " + source + ",\"no\\. " + source +
                                                    ", type 6, .* : (-?[0-9]+)\"")))
        return std::nullopt;
    return std::stol(parts[1]);
}

// The heads' 1-Wire temperatures are read every 500 ms and published in milli-degrees; the valve's
// position and the pumps' counts are delivered beside them on their own channels. The sampler main's
// point signals are on their way by the hundred before the first temperature is due: they come back.
TEST(PelkoHostMeteringPumpTest, TheHeadsTemperaturesAreRawDataEveryHalfSecond)
{
    RunningSampler started("PelkoHostMeteringPumpTemperatures", 209);
    ASSERT_TRUE(started.ready);
    const size_t from = started.host.Program().ErrorOutput().size();
    ASSERT_TRUE(started.Trace({"BubbleSensorTemperature"}));
    SamplerController& sampler = started.sampler;
    sampler.ExpectAnswers({
        {"RAWD:SIG:NAME? 4033", "RA 00000 RAWD:SIG:NAME 4033,\"Bubble sensor needle temp\""},
        {"RAWD:SIG:NAME? 4034", "RA 00000 RAWD:SIG:NAME 4034,\"Bubble sensor valve temp\""},
        {"RAWD:SIG:UNIT? 4033", "RA 00000 RAWD:SIG:UNIT 4033,\"C\""},
        {"RAWD:SIG:UNIT? 4034", "RA 00000 RAWD:SIG:UNIT 4034,\"C\""},
        {"RAWD:SIG:FREQ? 4033", "RA 00000 RAWD:SIG:FREQ 4033,\"2 Hz\""},
        {"RAWD:SIG:FREQ? 4034", "RA 00000 RAWD:SIG:FREQ 4034,\"2 Hz\""},
    });
    // The simulated sensor reads 248.5 to 251.4 degrees.
    for (const char* source : {"4033", "4034"})
    {
        // The value is assigned inside the polled condition, so the range check uses the very
        // point that ended the wait. If none arrived, the expectation fails and the check is
        // skipped rather than reading an empty optional.
        std::optional<long> value;
        EXPECT_TRUE(WaitUntil([&] { return (value = LatestPoint(sampler, source)).has_value(); })) << source;
        if (value)
        {
            // The limits are the simulated range in milli-degrees: 248.5 degrees are 248500.
            EXPECT_GE(*value, 248500) << source;
            EXPECT_LE(*value, 251400) << source;
        }
    }
    ASSERT_TRUE(started.WaitForOutput("Temperature Bubble-sensors: Needle = ", from));
    // The pattern is wider than the range checked above, 240000 to 259999, as it is meant for the
    // form of the line with both heads in it.
    EXPECT_TRUE(std::regex_search(
        started.host.Program().ErrorOutput().substr(from),
        std::regex("Temperature Bubble-sensors: Needle = 2[45][0-9]{4} m deg C Valve  = 2[45][0-9]{4} m deg C")))
        << started.host.Program().ErrorOutput().substr(from);
    for (const char* source : {"4037", "4021"})
        EXPECT_TRUE(WaitUntil([&] { return LatestPoint(sampler, source).has_value(); })) << source;
    // The temperature process started by the sampler core ends with the program.
    const int status = started.host.Stop();
    // The exit code is meaningful only after a normal exit, so WIFEXITED is tested first; an end
    // by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << started.host.Program().ErrorOutput();
}
}  // namespace
