// The raw-data manager in a core of its own: the "RAWD" commands that it answers itself, through the
// parser as a controller sends them, and its lists.
#include "RawDataCoreFixture.h"

#include "FunctionProcess.h"
#include "MoccaTestSupport.h"
#include "RawDataStopSourceSignal.h"

#include <atomic>

namespace
{
struct Exchange
{
    const char* line;
    const char* answer;
};

class RawDataManagerProcessTest : public RawDataCoreFixture
{
protected:
    void ExpectAnswers(std::initializer_list<Exchange> exchanges)
    {
        for (const Exchange& each : exchanges)
        {
            SCOPED_TRACE(each.line);
            EXPECT_EQ(each.answer, Ask(each.line));
        }
    }
};

TEST_F(RawDataManagerProcessTest, QueriesOfOneSourceAnswerItsDescriptionOrRefuseAnUnusableSource)
{
    Describe(5, "pressure", Rational(1, 3));
    Describe(6, "flow", Rational(0, 1));
    Describe(7, "hidden", Rational(1, 10), manager->GetPid());
    ExpectAnswers({
        {"RAWD:SIG:UNIT? 5", "RA 00000 RAWD:SIG:UNIT 5,\"bar\""},
        {"RAWD:SIG:NAME? 5", "RA 00000 RAWD:SIG:NAME 5,\"pressure\""},
        {"RAWD:SIG:FREQ? 5", "RA 00000 RAWD:SIG:FREQ 5,\"3 Hz\""},
        {"RAWD:SIG:FREQ? 6", "RA 00000 RAWD:SIG:FREQ 6,\"0 Hz\""},
        {"RAWD:SIG:DATA? 5", "RA 00000 RAWD:SIG:DATA 5,\"no data yet\""},
        {"RAWD:SIG:UNIT? 99", "RE 00502 RAWD:SIG:UNIT 99"},
        {"RAWD:SIG:NAME? 7", "RE 00502 RAWD:SIG:NAME 7"},
        {"RAWD:SCAN:NAME? 5", "RE 00502 RAWD:SCAN:NAME 5"},
        {"RAWD:~STAT? 0", "RE 00502 RAWD:~STAT 0"},
        {"RAWD:SIGMON 1", "RE 00105 RAWD:SIGMON 1"},
        {"RAWD:SCANMON?", "RE 00105 RAWD:SCANMON "},
        {"RAWD:SIG:~SOURCE? 7", "RA 00000 RAWD:SIG:~SOURCE 7,0"},
        {"RAWD:SIG:~SOURCE? 99", "RE 00502 RAWD:SIG:~SOURCE 99"},
    });
    SendPoint(5, 42);
    EXPECT_TRUE(WaitUntil([&] { return Ask("RAWD:SIG:DATA? 5") != "RA 00000 RAWD:SIG:DATA 5,\"no data yet\""; }));
    EXPECT_NE(std::string::npos, Ask("RAWD:SIG:DATA? 5").find("42")) << Ask("RAWD:SIG:DATA? 5");
}

TEST_F(RawDataManagerProcessTest, StorageSwitchingKeepsTheEffectOfTheGoodValues)
{
    Describe(1, "one", Rational(1, 1));
    Describe(2, "two", Rational(1, 1), manager->GetPid());
    Describe(3, "three", Rational(1, 1));
    ExpectAnswers({
        {"RAWD:SIGSTOR:ADD 3", "RA 00000 RAWD:SIGSTOR:ADD 3"},
        // 2 is invisible: 1 is stored, 3 is switched off, and the command fails.
        {"RAWD:SIGSTOR:SET 1,2", "RE 00502 RAWD:SIGSTOR:SET 1,2"},
        {"RAWD:SIGSTOR:GET", "RA 00000 RAWD:SIGSTOR:GET 1"},
        {"RAWD:SIGSTOR:REM 99", "RA 00000 RAWD:SIGSTOR:REM 99"},
        {"RAWD:SIGSTOR:ADD", "RA 00000 RAWD:SIGSTOR:ADD "},
        {"RAWD:SIGSTOR:GET", "RA 00000 RAWD:SIGSTOR:GET 1,3,9003"},
        {"RAWD:SIGSTOR:REM", "RA 00000 RAWD:SIGSTOR:REM "},
        {"RAWD:SIGSTOR:GET", "RA 00000 RAWD:SIGSTOR:GET "},
    });
}

TEST_F(RawDataManagerProcessTest, AuxListTakesEverySourceWithoutValuesAndRefusesUnusableOnes)
{
    Describe(1, "one", Rational(1, 1));
    Describe(2, "two", Rational(1, 1), manager->GetPid());
    ExpectAnswers({
        {"RAWD:AUX:ADD", "RA 00000 RAWD:AUX:ADD "},
        {"RAWD:AUX:GET", "RA 00000 RAWD:AUX:GET 1,2,9003"},
        {"RAWD:AUX:REM 2,5", "RE 00502 RAWD:AUX:REM 2,5"},
        {"RAWD:AUX:GET", "RA 00000 RAWD:AUX:GET 1,9003"},
        {"RAWD:AUX:SET 1,2", "RE 00502 RAWD:AUX:SET 1,2"},
        {"RAWD:AUX:GET", "RA 00000 RAWD:AUX:GET 1"},
        {"RAWD:AUX:REM", "RA 00000 RAWD:AUX:REM "},
        {"RAWD:AUX:GET", "RA 00000 RAWD:AUX:GET "},
    });
    EXPECT_EQ((std::vector<std::string>{"RAWD:AUX"}), List(15));
}

TEST_F(RawDataManagerProcessTest, AnAuxCommandThatChangesTheSetSendsOneEventAndOneThatChangesNothingNone)
{
    MoccaOutputs outputs;
    Describe(1, "one", Rational(1, 1));
    Describe(2, "two", Rational(1, 1), manager->GetPid());
    struct Case
    {
        const char* line;
        const char* answer;
        size_t events;
    };
    const Case cases[] = {
        {"RAWD:AUX:GET", "RA 00000 RAWD:AUX:GET ", 0},
        // Three members at once, still one event.
        {"RAWD:AUX:ADD", "RA 00000 RAWD:AUX:ADD ", 1},
        {"RAWD:AUX:ADD 1", "RA 00000 RAWD:AUX:ADD 1", 0},
        // A change and an error: the event of the change, and the failure.
        {"RAWD:AUX:REM 2,5", "RE 00502 RAWD:AUX:REM 2,5", 1},
        {"RAWD:AUX:REM 5", "RE 00502 RAWD:AUX:REM 5", 0},
        {"RAWD:AUX:SET 1", "RA 00000 RAWD:AUX:SET 1", 1},
        {"RAWD:AUX:SET 1", "RA 00000 RAWD:AUX:SET 1", 0},
        {"RAWD:AUX:REM", "RA 00000 RAWD:AUX:REM ", 1},
        // Emptying an empty set is no change.
        {"RAWD:AUX:REM", "RA 00000 RAWD:AUX:REM ", 0},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.line);
        outputs.Clear();
        EXPECT_EQ(each.answer, Ask(each.line));
        // The manager sends the event before it answers the command.
        EXPECT_EQ(std::vector<std::string>(each.events, "V10303:0:0"), outputs.Events());
    }
}

TEST_F(RawDataManagerProcessTest, VisibilitySwitchTellsTheStopSourceReceiverAndRefusesAnInitiallyActiveSource)
{
    std::atomic<int> told{-1};
    FunctionProcess receiver(
        "StopSourceReceiver",
        [&] {
            SignalHandle<RawDataStopSourceSignal> stop = ReceiveSignal<RawDataStopSourceSignal>(-1);
            told = stop->GetSourceNumber() * 10 + (stop->IsActive() ? 1 : 0);
        },
        block);
    Describe(5, "always", Rational(1, 1));
    Describe(7, "hidden", Rational(1, 1), receiver.Pid());
    ExpectAnswers({
        {"RAWD:SIGSTOR:ADD 5", "RA 00000 RAWD:SIGSTOR:ADD 5"},
        {"RAWD:SIG:~SOURCE 5,0", "RE 99999 RAWD:SIG:~SOURCE 5,0"},
        // Its storing was switched off before the switch was refused.
        {"RAWD:SIGSTOR:GET", "RA 00000 RAWD:SIGSTOR:GET "},
        {"RAWD:SIG:~SOURCE 7,1", "RA 00000 RAWD:SIG:~SOURCE 7,1"},
        {"RAWD:SIG:~SOURCE? 7", "RA 00000 RAWD:SIG:~SOURCE 7,1"},
        {"RAWD:SIG:~SOURCE 8,1", "RE 00502 RAWD:SIG:~SOURCE 8,1"},
    });
    EXPECT_TRUE(WaitUntil([&] { return told == 71; })) << told;
}

TEST_F(RawDataManagerProcessTest, ListsShowVisibleSourcesInAscendingOrder)
{
    Describe(6, "flow", Rational(1, 4));
    Describe(5, "pressure", Rational(1, 3));
    Describe(7, "hidden", Rational(1, 10), manager->GetPid());
    const std::vector<std::string> names = List(11);
    EXPECT_EQ((std::vector<std::string>{"RAWD:NAME", "Sig|5|pressure", "Sig|6|flow", "Sig|9003|Trace Output"}), names);
    EXPECT_EQ((std::vector<std::string>{"RAWD:UNIT", "Sig|5|bar", "Sig|6|bar", "Sig|9003|variant"}), List(12));
    const std::vector<std::string> frequencies = List(13);
    ASSERT_GE(frequencies.size(), 3u);
    EXPECT_EQ("Sig|5|3 Hz", frequencies[1]);
    EXPECT_EQ("Sig|6|4 Hz", frequencies[2]);
    EXPECT_EQ("Sig|5|6", List(14).at(1));
    const std::vector<std::string> both = List(10);
    ASSERT_GE(both.size(), 4u);
    EXPECT_EQ("RAWD:SIG", both.front());
    EXPECT_EQ("", both[both.size() - 2]);
    EXPECT_EQ("RAWD:SCAN", both.back());
    EXPECT_EQ((std::vector<std::string>{"TPINFOS"}), List(0, "TPINFOS"));
    EXPECT_EQ((std::vector<std::string>{"TPLIST"}), List(0, "TPLIST"));
}
}  // namespace
