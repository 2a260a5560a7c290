#include "AbortSignal.h"
#include "AsyncTraceLines.h"
#include "ChronologySig.h"
#include "MoccaCommandTable.h"
#include "MoccaSignals.h"
#include "ModifyInfoEventAgent.h"
#include "ParameterHandlerTestSupport.h"
#include "RunTimerNotificationSignal.h"
#include "StumblingSignals.h"
#include "StumblingSwitch.h"
#include "TimeTable.h"
#include "TimeTableInstructions.h"
#include "TimeTableSignals.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

constexpr int32_t CONTROLLER = 0x1234;

// A stand-in that registers command rows in INIT phase 2, once the Parser knows its ranges.
class CommandsRegistrar : public StandInProcess
{
public:
    CommandsRegistrar(const char* name, const SyntaxTableEntry* rows, uint32_t count)
        : StandInProcess(name), rows(rows), count(count)
    {
    }
    void DefaultInitHandler(InitSignal* signal) override
    {
        if (signal->getPhase() == 2)
            Parser::registerSyntaxList(count, rows);
        StandInProcess::DefaultInitHandler(signal);
    }

private:
    const SyntaxTableEntry* rows;
    uint32_t count;
};

// A block with the parameter handler and the time table: "~TESTTT" is the time-table-able parameter of
// the test owner, which also owns the time-table-able instructions. The run timer is a stand-in: the test plays it by
// sending the stumbling switch the run notifications and the goals it reached.
class TimeTableTest : public ParameterHandlerFixture
{
protected:
    void MakeOwners() override
    {
        // The owner judges entries in a VerifySig.
        auto made = std::make_unique<ParameterOwner>("ParaTestOwner", Descriptions(), true);
        made->replyCode = ownerReplyCode;
        owner = made.get();
        owners.push_back(std::move(made));
        MakeRunTimer();
        auto table = std::make_unique<TimeTable>();
        timeTable = table.get();
        owners.push_back(std::move(table));
        // The owner owns the time-table-able instructions.
        static const std::vector<SyntaxTableEntry> instructions = [] {
            std::vector<SyntaxTableEntry> rows;
            for (const TimeTableInstruction& each : timeTableInstructions())
                rows.push_back({each.syntax, each.token, "ParaTestOwner", nullptr, 0x10});
            return rows;
        }();
        owners.push_back(std::make_unique<CommandsRegistrar>("TimedInstructions", instructions.data(),
                                                             static_cast<uint32_t>(instructions.size())));
    }

    virtual void MakeRunTimer() { owners.push_back(std::make_unique<StandInProcess>("RunTimer")); }

    // Sends the signal to the process from the block, then lets everything started by it settle.
    void To(int32_t pid, SigBase* signal)
    {
        RunInBlock(block, [&] { OSUtil::Send(signal, pid); });
        Settle();
        Ask("~TT:DUMP 7");
    }
    int32_t SwitchPid() const { return timeTable->getSwitch().GetPid(); }
    void StartRun()
    {
        auto* start = new RunTimerRunStartSignal(0, 0, 1, 1, 2, 2, 3, 3, false);
        start->setStartTicks(OSUtil::GetMsTicks64());
        To(SwitchPid(), start);
    }
    void StopRun() { To(SwitchPid(), new RunTimerRunStopSignal(0, 0, 1, 1, 2, 2, 3, 3)); }
    // The run timer reports the goal reached.
    void Reach(uint32_t time) { To(SwitchPid(), new StumblingGoalSig(time)); }
    // The time of every block the switch was given ("STBH" rows with 0 first).
    // Whether the switch's last goal becomes time (it takes its blocks on its own thread).
    bool GoalBecomes(const std::string& time)
    {
        return WaitUntil([&] {
            const Strings goals = Goals();
            return !goals.empty() && goals.back() == time;
        });
    }
    Strings Goals()
    {
        Strings goals;
        for (const std::string& row : diag->entries("STBH"))
            if (row.rfind("0, ", 0) == 0)
                goals.push_back(row.substr(row.rfind(", ") + 2));
        return goals;
    }
    // What the owner was sent from now on.
    Strings Sent()
    {
        Strings sent = owner->Received();
        owner->Clear();
        return sent;
    }
    // What the owner was sent from now on, once it holds count lines: they come from the time table's
    // thread, after the switch has passed the run's signals on, so none of the round trips of the test
    // waits for them.
    Strings SentWhen(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] { return owner->Received().size() >= count; })) << owner->Received().size();
        return Sent();
    }
    Strings List()
    {
        auto* list = new ListSignal();
        list->setCuId(CONTROLLER);
        list->addJob(handler->GetPid(), 2, "");
        (void)list->nextJob();
        const size_t before = ListLines().size();
        const size_t lists = listUnit->Count("ListSignal");
        RunInBlock(block, [&] { OSUtil::SendAs(list, handler->GetPid(), listUnit->GetPid()); });
        EXPECT_TRUE(WaitUntil([&] { return listUnit->Count("ListSignal") > lists; }));
        const Strings all = ListLines();
        return Strings(all.begin() + static_cast<long>(before), all.end());
    }

    // The size of the mnemonic's chronology, HOME included; -1 for 304.
    int32_t ChronologySize(const std::string& mnemonic)
    {
        int32_t size = -2;
        RunInBlock(block, [&] {
            OSUtil::Send(new QueryChronologySizeSig(mnemonic), timeTable->GetPid());
            SignalHandle<QueryChronologySizeSig> answer = ReceiveSignal<QueryChronologySizeSig>(5000);
            if (answer != nullptr)
                size = answer->getReplyCode() == 0 ? answer->getSize() : answer->getReplyCode() == 304 ? -1 : -3;
        });
        return size;
    }

    // The lines traced under the scopes in the block while action runs.
    Strings Traced(std::initializer_list<const char*> scopes, const std::function<void()>& action)
    {
        std::unique_ptr<AsyncTraceLines> lines;
        RunInBlock(block, [&] { lines = std::make_unique<AsyncTraceLines>(scopes, TraceScope::ASYNC | TraceScope::LEVEL1); });
        action();
        const Strings traced = lines->Take();
        RunInBlock(block, [&] { lines.reset(); });
        return traced;
    }

    TimeTable* timeTable = nullptr;
    // The verdict of the owners made from now on.
    int32_t ownerReplyCode = 0;
};

TEST_F(TimeTableTest, EntriesAreVerifiedByTheOwnerQueriedAndDeleted)
{
    EXPECT_EQ("RA 00000 AT 60.00,\"~TESTTT 5\"", Ask("AT 60.00,\"~TESTTT 5\""));
    EXPECT_EQ("RA 00000 AT 1.50,\"PREP\"", Ask("AT 1.50,'PREP'"));
    EXPECT_EQ("RA 00000 AT 60.00,\"~TESTTT 5\"", Ask("AT? 60.00,\"~TESTTT\""));
    EXPECT_EQ("RE 00304 AT 61.00,\"~TESTTT\"", Ask("AT? 61.00,\"~TESTTT\""));
    EXPECT_EQ("RE 00304 AT 60.00,\"NONE\"", Ask("AT? 60.00,\"NONE\""));
    // A parameter that is not time-table-able, a refused value, the HOME time.
    EXPECT_EQ("RE 00310", Ask("AT 60.00,\"~TESTPAR1 5\"").substr(0, 8));
    owner->replyCode = 530;
    EXPECT_EQ("RE 00530", Ask("AT 70.00,\"~TESTTT 6\"").substr(0, 8));
    owner->replyCode = 0;
    EXPECT_EQ("RE 00303", Ask("AT 42949672.00,\"~TESTTT 6\"").substr(0, 8));
    EXPECT_EQ((Strings{"TT", "AT 1.50,\"PREP\"", "AT 60.00,\"~TESTTT 5\""}), List());

    EXPECT_EQ("RE 00304", Ask("AT:DEL 60.00,\"NONE\"").substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT:DEL 60.00,\"~TESTTT\"").substr(0, 8));
    EXPECT_EQ((Strings{"TT", "AT 1.50,\"PREP\""}), List());
    EXPECT_EQ("RA 00000", Ask("AT:DEL").substr(0, 8));
    EXPECT_EQ((Strings{"TT"}), List());
    // A reader of the table hears of the next change once, until it reads again.
    const auto modified = [&] {
        size_t count = 0;
        for (const std::string& each : outputs.Events())
            count += each.rfind("V203", 0) == 0 && each.find("@4660") != std::string::npos ? 1 : 0;
        return count;
    };
    EXPECT_EQ(0u, modified());
    EXPECT_EQ("RA 00000", Ask("AT 2.00,'PREP'", 0x99).substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT 3.00,'PREP'", 0x99).substr(0, 8));
    EXPECT_EQ(1u, modified());
    // The HOME value stays: its chronology still counts it. So does "PARA:DFLT", which empties the table.
    EXPECT_EQ(1, ChronologySize("~TESTTT"));
    EXPECT_EQ("RA 00000", Ask("AT 5.00,'PREP'").substr(0, 8));
    EXPECT_EQ("RA 00000 PARA:DFLT", Ask("PARA:DFLT"));
    EXPECT_EQ((Strings{"TT"}), List());
    EXPECT_EQ(1, ChronologySize("~TESTTT"));
    EXPECT_EQ(-1, ChronologySize("~testtt")) << "looked up as given";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TimeTableTest, TheAtColonCommandsOfAParameterGiveMinutesAndSurviveARestart)
{
    EXPECT_EQ("RA 00000 AT:~TESTTT 1.00,5", Ask("AT:~TESTTT 1.00,5"));
    EXPECT_EQ("RA 00000 AT:~TESTTT 1.00,5", Ask("AT:~TESTTT? 1.00"));
    EXPECT_EQ("RA 00000 AT 60.00,\"~TESTTT 5\"", Ask("AT? 60.00,\"~TESTTT\""));
    EXPECT_EQ("RE 00304", Ask("AT:~TESTTT? 2.00").substr(0, 8));
    // An entry given in the "AT:" form lists and reloads in that form.
    EXPECT_EQ((Strings{"TT", "AT:~TESTTT 1.00,5"}), List());
    Restart();
    EXPECT_TRUE(WaitUntil([&] { return List().size() == 2; }));
    EXPECT_EQ((Strings{"TT", "AT:~TESTTT 1.00,5"}), List());
    EXPECT_EQ("RA 00000", Ask("AT:~TESTTT:DEL").substr(0, 8));
    EXPECT_EQ((Strings{"TT"}), List());
    EXPECT_TRUE(panics.Texts().empty());
}

// "~TT:DUMP" traces the entries by time: mode 0 each in the form it was given in, mode 1 all in the "AT"
// form; the HOME values never.
TEST_F(TimeTableTest, TheDumpTracesMixedAndPureLines)
{
    EXPECT_EQ("RA 00000", Ask("AT:~TESTTT 1.00,5").substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT 1.50,'PREP'").substr(0, 8));
    const auto dump = [&](const char* line) {
        return Traced({"TimeTableDump"}, [&] { EXPECT_EQ("RA 00000", Ask(line).substr(0, 8)); });
    };
    EXPECT_EQ((Strings{".... :output as 'mixed'-Syntax", "TTBL :dump size of TT=3", ".... :dumped size of TT=2",
                       "@ TTAB :dump (total) size of TT=2", "AT 1.50,\"PREP\" 'KERNORA' syntax",
                       "AT:~TESTTT 1.00,5 'DEPRECATED' syntax", "@ TTAB :dump # of entries = 0"}),
              dump("~TT:DUMP 0"));
    const Strings pure = dump("~TT:DUMP 1");
    ASSERT_EQ(7u, pure.size());
    EXPECT_EQ(".... :output as 'pure KERNORA'-Syntax", pure[0]);
    EXPECT_EQ((Strings{"AT 1.50,\"PREP\" 'KERNORA' syntax", "AT 60.00,\"~TESTTT 5\" 'KERNORA' syntax"}),
              Strings(pure.begin() + 4, pure.begin() + 6));
}

// The narrowest line holds the longest form of every time-table-able instruction: each goes in, is
// stored whole and comes back after a restart.
TEST_F(TimeTableTest, EveryTimeTableAbleInstructionFitsItsLine)
{
    const char* const widest[] = {
        "PREP",
        "GPO0:PULS 1,10.000", "GPO1:PULS 1,10.000", "GPO2:PULS 1,10.000", "GPO3:PULS 1,10.000",
        "GPO4:PULS 1,10.000", "GPO5:PULS 1,10.000", "GPO6:PULS 1,10.000", "GPO7:PULS 1,10.000",
        "FRACCOL:TRIGGER 1,\"ABCDEFGHIJKLMNOPQRST\"",
        "SPLIT 1",
        "ECP0 100.0", "ECP1 100.0", "ECP2 100.0", "ECP3 100.0",
        "PPMP:VOL 10000.00,4.0",
        "PPMP:VOLB 10000,4.0,-1,-1",
        "PPMP:TIMB 100000,4.0,-1,-1",
        "PPMP:TIME 100000,4.0",
    };
    Strings listed{"TT"};
    for (const char* instruction : widest)
    {
        // A text holding double quotes stands in single ones.
        const char quote = std::string(instruction).find('"') != std::string::npos ? '\'' : '"';
        const std::string entry = std::string("AT 1.00,") + quote + instruction + quote;
        EXPECT_EQ("RA 00000", Ask(entry).substr(0, 8)) << entry;
        listed.push_back(entry);
    }
    // Ties in the order of the mnemonics.
    std::sort(listed.begin() + 1, listed.end(),
              [](const std::string& a, const std::string& b) { return a.substr(9) < b.substr(9); });
    EXPECT_EQ(listed, List());
    Restart();
    EXPECT_TRUE(WaitUntil([&] { return List().size() == listed.size(); }));
    EXPECT_EQ(listed, List());
    EXPECT_TRUE(panics.Texts().empty());
}

// The owner asks for whole chronologies before its parameter's first HOME value is there: the request
// waits for it.
// The HOME entries are built on the entry that the Parser parsed from the table's start-up line: the
// HOME time with the parameter's HOME value as instruction.
TEST_F(TimeTableTest, HomeEntriesStandAtTheHomeTimeOfTheParsedTemplate)
{
    const Strings traced =
        Traced({"TimeTable"}, [&] { EXPECT_EQ("RA 00000 AT 60.00,\"~TESTTT 5\"", Ask("AT 60.00,\"~TESTTT 5\"")); });
    EXPECT_NE(std::find(traced.begin(), traced.end(), "...+ home=AT 42949672.00 '~TESTTT 1' Sync: 0, new=0"),
              traced.end());
    // Controllers may send the line too: it changes nothing.
    EXPECT_EQ("RE 00000 ~TT:ATBLD \"AT 1.00,'~TT:DUMP'\"", Ask("~TT:ATBLD \"AT 1.00,'~TT:DUMP'\""));
    EXPECT_EQ("RA 00000 AT 60.00,\"~TESTTT 5\"", Ask("AT? 60.00,\"~TESTTT\""));
}

TEST_F(TimeTableTest, AnEnableBeforeTheFirstHomeValueTakesEffectWithIt)
{
    To(timeTable->GetPid(), new EnableChronologySig(ParameterTestData::TESTTT.rows[0].token, true));
    EXPECT_EQ((Strings{}), Sent());
    EXPECT_EQ("RA 00000", Ask("AT 2.00,\"~TESTTT 5\"").substr(0, 8));
    // HOME at 0 and at the end, the entry between.
    EXPECT_TRUE(WaitUntil([&] {
        const Strings sent = owner->Received();
        return std::find(sent.begin(), sent.end(), "chronology of 3") != sent.end();
    }));
    (void)Sent();
    To(timeTable->GetPid(), new EnableChronologySig(ParameterTestData::TESTTT.rows[0].token, false));
    EXPECT_EQ("RA 00000", Ask("AT 3.00,\"~TESTTT 6\"").substr(0, 8));
    Settle();
    for (const std::string& each : Sent())
        EXPECT_EQ(std::string::npos, each.find("chronology")) << each;
}

TEST_F(TimeTableTest, ARunActsOnEveryPointAndRestoresTheHomeValueAtItsEnd)
{
    EXPECT_EQ("RA 00000", Ask("AT 2.00,\"~TESTTT 5\"").substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT 1.00,'PREP'").substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT 3.00,\"~TESTTT 6\"").substr(0, 8));
    (void)Sent();
    // The first point is armed for the run.
    EXPECT_TRUE(GoalBecomes("100"));
    StartRun();
    Reach(100);
    EXPECT_EQ((Strings{"PREP"}), SentWhen(1));
    EXPECT_TRUE(GoalBecomes("200"));
    // An abort keeps the entries and the armed point.
    To(timeTable->GetPid(), new AbortBegin());
    EXPECT_TRUE(GoalBecomes("200"));
    EXPECT_EQ((Strings{"TT", "AT 1.00,\"PREP\"", "AT 2.00,\"~TESTTT 5\"", "AT 3.00,\"~TESTTT 6\""}), List());
    Reach(200);
    EXPECT_EQ((Strings{"pattern ~TESTTT 5 x4"}), SentWhen(1));
    StopRun();
    // At the stop the HOME goes back to the owner, the first point is armed again, the run is counted.
    EXPECT_EQ(1u, SentWhen(1).size());
    EXPECT_TRUE(GoalBecomes("100"));
    ASSERT_NE(nullptr, timeTable->getRunCounter());
    EXPECT_EQ((Strings{"add 1"}), diag->counter("CRUN").calls);
    EXPECT_TRUE(panics.Texts().empty());
}

// A stepped run timer that never ticks by itself, even once started with the block's other processes.
class UntickedRunTimer : public SteppedRunTimer
{
public:
    UntickedRunTimer() : SteppedRunTimer(true) {}
    void Start() override { prepare(0); }
};

// The block's own run timer, stepped by the test: its count reaches the goals.
class TimeTableRunTest : public TimeTableTest
{
protected:
    void MakeRunTimer() override
    {
        for (const char* name : {"EventController", "AnalysisRepeater"})
            owners.push_back(std::make_unique<StandInProcess>(name));
        // The Mocca process's stand-in owns the run coordination's commands.
        owners.push_back(std::make_unique<CommandsRegistrar>("MoccaProcess", MoccaCommandTable::rows(),
                                                             MoccaCommandTable::rowCount()));
        auto made = std::make_unique<UntickedRunTimer>();
        runTimer = made.get();
        owners.push_back(std::move(made));
    }
    // n counts of 10 ms, then everything they started has settled.
    void Counts(int32_t n)
    {
        const int before = runTimer->steps;
        RunInBlock(block, [&] { OSUtil::Send(new ProbeSig(n * 10 / 4), runTimer->GetPid()); });
        EXPECT_TRUE(WaitUntil([&] { return runTimer->steps > before; }));
        Settle();
        Ask("~TT:DUMP 7");
    }
    UntickedRunTimer* runTimer = nullptr;
};

TEST_F(TimeTableRunTest, TheRunCountReachesThePointsInTurnAndAPassedPointActsAtOnce)
{
    EXPECT_EQ("RA 00000", Ask("AT 1.00,\"~TESTTT 5\"").substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT 1.00,'PREP'").substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT 2.00,\"~TESTTT 6\"").substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT 3.00,'PREP'").substr(0, 8));
    Settle();
    (void)Sent();
    To(runTimer->GetPid(), new ClockASPSignal(true, ClockASPSignal::KIND_ANALYSIS));
    EXPECT_EQ("RA 00000 RUNL", Ask("RUNL"));
    Counts(98);
    EXPECT_EQ((Strings{}), Sent());
    // Due at one time: in the order of the mnemonics.
    Counts(2);
    EXPECT_EQ((Strings{"PREP", "pattern ~TESTTT 5 x4"}), SentWhen(2));
    Counts(100);
    EXPECT_EQ((Strings{"pattern ~TESTTT 6 x4"}), SentWhen(1));
    // An entry for a time the run has passed acts at once (the table also acts again on the point it
    // stands at); the next point is still reached.
    Counts(60);
    EXPECT_EQ("RA 00000", Ask("AT 2.50,'PREP'").substr(0, 8));
    EXPECT_EQ((Strings{"pattern ~TESTTT 6 x4", "PREP"}), SentWhen(2));
    Counts(40);
    EXPECT_EQ((Strings{"PREP"}), SentWhen(1));
    // The stop brings the HOME value back and arms the first point for the next run.
    EXPECT_EQ("RA 00000 STPR", Ask("STPR"));
    EXPECT_EQ(1u, SentWhen(1).size());
    EXPECT_TRUE(GoalBecomes("100"));
    EXPECT_TRUE(WaitUntil([&] { return Ask("~ACT:STMBLK?") == "RA 00000 ~ACT:STMBLK 0.02"; }));
    EXPECT_EQ((Strings{}), panics.Texts());
}

// A reloaded entry that its owner refuses still counts: once every line is through, the table arms its
// first point.
TEST_F(TimeTableTest, AReloadedEntryThatItsOwnerRefusesStillEndsTheLoad)
{
    EXPECT_EQ("RA 00000", Ask("AT 1.00,\"~TESTTT 5\"").substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT 1.50,'PREP'").substr(0, 8));
    ownerReplyCode = 530;
    Restart();
    EXPECT_TRUE(WaitUntil([&] { return List().size() == 2; }));
    EXPECT_EQ((Strings{"TT", "AT 1.50,\"PREP\""}), List());
    EXPECT_TRUE(GoalBecomes("150"));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(TimeTableTest, EntriesComeBackFromNvRamAfterARestart)
{
    EXPECT_EQ("RA 00000", Ask("AT 60.00,\"~TESTTT 5\"").substr(0, 8));
    EXPECT_EQ("RA 00000", Ask("AT 1.50,'PREP'").substr(0, 8));
    Restart();
    EXPECT_TRUE(WaitUntil([&] { return List().size() == 3; }));
    EXPECT_EQ((Strings{"TT", "AT 1.50,\"PREP\"", "AT 60.00,\"~TESTTT 5\""}), List());
    EXPECT_EQ("RA 00000", Ask("~TT:RELD").substr(0, 8));
    EXPECT_EQ((Strings{"TT"}), List());
    EXPECT_EQ(-1, ChronologySize("~TESTTT")) << "the reload leaves no HOME value either";
    Restart();
    EXPECT_EQ((Strings{"TT"}), List());
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
