#include "CuTestSupport.h"
#include "DeInitSignal.h"
#include "InstructionSignal.h"
#include "ManualTimers.h"
#include "MoCu.h"
#include "MoCuProcess.h"
#include "Parser.h"
#include "SignalType.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Asks the query owner to answer the queries it holds back.
class ReleaseAnswersSig : public SigBase
{
    TYPED_OBJECT(ReleaseAnswersSig)
};
}  // namespace

TYPED_OBJECT_DEFINE(ReleaseAnswersSig, SigBase, SignalType::KIND_SIGNAL, "ReleaseAnswersSig")

namespace
{
constexpr int32_t TOKEN_PRESSURE = 901;
constexpr int32_t TOKEN_TEMPERATURE = 902;
constexpr int32_t TOKEN_SETTING = 903;

// The owner of the queries: answers ACT:PRES? with 100, 101, ... and ACT:TEMP? with 20; while hold is
// set it keeps the queries until a ReleaseAnswersSig comes.
class QueryOwner : public AppProcess
{
public:
    QueryOwner() : AppProcess("MoQueryOwner", 20, 8000, 0) {}
    ~QueryOwner() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        if (signalCast<ReleaseAnswersSig>(signal) != nullptr)
        {
            signal->free();
            while (!held.empty())
            {
                answer(held.front());
                held.pop_front();
            }
            return;
        }
        auto* query = signalCast<TotabSignal>(signal);
        if (query == nullptr)
        {
            handleSystemSignal(signal);
            return;
        }
        ++queries;
        if (hold)
            held.push_back(query);
        else
            answer(query);
    }
    void answer(TotabSignal* query)
    {
        query->setInt(query->getToken() == TOKEN_PRESSURE ? pressure++ : 20, 0, 0);
        query->setReplyCode(0);
        query->setAck(1);
        query->ReturnToSender();
        ++answered;
    }

    std::atomic<bool> hold{false};
    std::atomic<int> queries{0};
    std::atomic<int> answered{0};

private:
    int32_t pressure = 100;
    std::deque<TotabSignal*> held;
};

class MoCuTest : public CuUnitTest
{
protected:
    static constexpr int32_t CONTROLLER = 7;
    static constexpr uint32_t SOCKET = 0x00070001;

    MoCuTest()
    {
        StartBlock(
            [&] {
                parser = std::make_unique<Parser>();
                moProcess = std::make_unique<MoCuProcess>();
                owner = std::make_unique<QueryOwner>();
                parser->Start();
                moProcess->Start();
                owner->Start();
            },
            1);
        InBlock([&] {
            const SyntaxTableEntry rows[] = {
                {"ACT:PRES? <out:int>", TOKEN_PRESSURE, "MoQueryOwner", nullptr, 0},
                {"ACT:TEMP? <out:int>", TOKEN_TEMPERATURE, "MoQueryOwner", nullptr, 0},
                {"SET:X? <out:int>", TOKEN_SETTING, "MoQueryOwner", nullptr, 0},
            };
            Parser::registerSyntaxList(3, rows);
            for (int32_t phase = 2; phase <= 3; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    ~MoCuTest() override
    {
        owner.reset();
        moProcess.reset();
        parser.reset();
    }

    // The answer line of the instruction from the controller: "RA"/"RE", the code, the reply text.
    std::string Ask(const std::string& line, int32_t controllerId = CONTROLLER)
    {
        auto* instruction = new InstructionSignal(line);
        instruction->setCuId(controllerId);
        OSUtil::Send(instruction, parser->GetPid());
        SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(HANG_BOUND_MS);
        if (answer == nullptr)
            return "no answer";
        return std::string(answer->isAccepted() != 0 ? "RA " : "RE ") + std::to_string(answer->getReplyCode()) + " " +
               answer->getReplyText();
    }
    // Accepted flag and reply code of the answer alone.
    std::string Result(const std::string& line)
    {
        const std::string answer = Ask(line);
        return answer.substr(0, answer.find(' ', 3));
    }
    void OpenMonitor() { ASSERT_TRUE(Connect(moProcess->GetPid(), "MO", SOCKET, CONTROLLER, 1024, 0)); }
    // The interval of the last timer elapses.
    void Fire() { OSUtil::Send(new TimeOverSignal(CONTROLLER, timers.Last(), 1000, 1), moProcess->GetPid()); }
    // The next monitor message, its unit given back at once unless keep.
    std::string NextMessage(bool confirm = true)
    {
        SignalHandle<TavokSig> unit = NextUnit();
        if (unit == nullptr)
            return "no message";
        EXPECT_EQ(unit->getSid(), SOCKET);
        std::string text(reinterpret_cast<const char*>(unit->getData()), unit->getLength());
        if (confirm)
            Confirm(std::move(unit), moProcess->GetPid());
        else
            kept.push_back(std::move(unit));
        return text;
    }
    bool NoMessage() { return NextUnit(OSUtil::RECEIVE_NO_WAIT) == nullptr; }

    ManualTimers timers;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<MoCuProcess> moProcess;
    std::unique_ptr<QueryOwner> owner;
    std::vector<SignalHandle<TavokSig>> kept;
};
}  // namespace

TEST_F(MoCuTest, MonitoringSendsTheActualsEveryIntervalUntilStopped)
{
    OpenMonitor();
    EXPECT_EQ(Result("MONI:INST 2,'ACT:PRES?','act:temp?'"), "RA 0");
    ASSERT_EQ(timers.Timers().size(), 1u);
    EXPECT_EQ(timers.Timers()[0].timeMs, 2000u);
    EXPECT_EQ(timers.Timers()[0].cookie, static_cast<uint32_t>(CONTROLLER));
    EXPECT_EQ(timers.Timers()[0].repetition, -1);
    EXPECT_EQ(Ask("MONI:STAT?"), "RA 0 MONI:STAT 1,2,\"MONI:INST 2,'ACT:PRES?','act:temp?'\"");

    Fire();
    EXPECT_EQ(NextMessage(), "MO 0001 ACT:PRES 100;ACT:TEMP 20");
    Fire();
    EXPECT_EQ(NextMessage(), "MO 0002 ACT:PRES 101;ACT:TEMP 20");

    EXPECT_EQ(Result("MONI:STOP"), "RA 0");
    EXPECT_EQ(NextMessage(), "MOE0003 ACT:PRES 102;ACT:TEMP 20") << "the last message before the change";
    EXPECT_EQ(Ask("MONI:STAT?"), "RA 0 MONI:STAT 0,0,\"\"");
    EXPECT_TRUE(timers.Timers()[0].killed);
    EXPECT_EQ(Result("MONI:STOP"), "RA 0") << "a stop while idle is still acknowledged";
    EXPECT_TRUE(NoMessage());
}

TEST_F(MoCuTest, ANewListTakesOverWithTheNextMessage)
{
    OpenMonitor();
    EXPECT_EQ(Result("MONI:INST 1,'ACT:TEMP?'"), "RA 0");
    EXPECT_EQ(Result("MONI:INST 3,'ACT:PRES?'"), "RA 0");
    EXPECT_EQ(NextMessage(), "MOE0001 ACT:TEMP 20");
    EXPECT_EQ(Result("MONI:STAT?"), "RA 0");
    ASSERT_EQ(timers.Timers().size(), 2u);
    EXPECT_TRUE(timers.Timers()[0].killed);
    EXPECT_EQ(timers.Timers()[1].timeMs, 3000u);
    Fire();
    EXPECT_EQ(NextMessage(), "MO 0001 ACT:PRES 100") << "the new list counts from 1";
}

TEST_F(MoCuTest, ListsWithOtherThanActualQueriesAreRefused)
{
    OpenMonitor();
    EXPECT_EQ(Result("MONI:INST 1,'ACT:PRES?','SET:X?'"), "RE 601");
    EXPECT_EQ(Ask("MONI:STAT?"), "RA 0 MONI:STAT 0,0,\"\"");
    EXPECT_EQ(owner->queries.load(), 0);
}

TEST_F(MoCuTest, MonitorCommandsWithoutAMonitorSocketAreRefused)
{
    EXPECT_EQ(Result("MONI:STOP"), "RE 600");
    EXPECT_EQ(Result("MONI:INST 1,'ACT:PRES?'"), "RE 600");
    EXPECT_EQ(Ask("MONI:STAT?"), "RA 600 MONI:STAT 0,0,\"\"");
    EXPECT_FALSE(Allocate(moProcess->GetPid(), "MO", SOCKET, CONTROLLER, 255, 0)) << "too small for a message";
}

TEST_F(MoCuTest, StartConvertsItsListIntoQuotedInstructions)
{
    OpenMonitor();
    EXPECT_EQ(Result("MONI:STRT 5,'ACT:PRES?;ACT:TEMP?'"), "RA 0");
    EXPECT_EQ(Ask("MONI:STAT?"), "RA 0 MONI:STAT 1,5,'MONI:INST 5,\"ACT:PRES?\",\"ACT:TEMP?\"'");

    // A quote in the list stays inside its piece: the piece is one (here invalid) instruction.
    EXPECT_EQ(Ask("MONI:STRT 4,\"ACT:PRES?','SET:X?\"").substr(0, 3), "RE ");
    EXPECT_EQ(Ask("MONI:STAT?"), "RA 0 MONI:STAT 1,5,'MONI:INST 5,\"ACT:PRES?\",\"ACT:TEMP?\"'") << "unchanged";
    // No quote can enclose a piece with both kinds of quotes.
    EXPECT_EQ(Result("MONI:STRT 4,\"ACT:PRES?';\\\"\""), "RE 601");
    EXPECT_EQ(owner->queries.load(), 0);
}

TEST_F(MoCuTest, AnIntervalDuringACollectionIsSkippedAndOnlyTwoMessagesAreOnTheWay)
{
    OpenMonitor();
    EXPECT_EQ(Result("MONI:INST 1,'ACT:PRES?'"), "RA 0");
    owner->hold = true;
    const auto collect = [&](int queries) {
        ASSERT_TRUE(WaitUntil([&] { return owner->queries.load() == queries; })) << owner->queries.load();
        OSUtil::Send(new ReleaseAnswersSig(), owner->GetPid());
        ASSERT_TRUE(WaitUntil([&] { return owner->answered.load() == queries; }));
    };
    Fire();
    Fire();
    collect(1);
    EXPECT_EQ(NextMessage(false), "MO 0001 ACT:PRES 100");
    Fire();
    collect(2);
    EXPECT_EQ(NextMessage(false), "MO 0003 ACT:PRES 101") << "the skipped cycle still counts";
    Fire();
    collect(3);
    // The answer has reached the unit before the status query does.
    EXPECT_EQ(Result("MONI:STAT?"), "RA 0");
    EXPECT_TRUE(NoMessage()) << "both units are on the way: the message of cycle 4 is dropped";
    Confirm(std::move(kept.front()), moProcess->GetPid());
    Fire();
    collect(4);
    EXPECT_EQ(NextMessage(), "MO 0005 ACT:PRES 103");
    EXPECT_TRUE(NoMessage());
}

TEST_F(MoCuTest, AnswersNoLongerAwaitedAreDropped)
{
    OpenMonitor();
    EXPECT_EQ(Result("MONI:INST 1,'ACT:PRES?','ACT:TEMP?'"), "RA 0");
    owner->hold = true;
    Fire();
    ASSERT_TRUE(WaitUntil([&] { return owner->queries.load() == 2; }));
    // The controller closes the socket and opens a new one while the queries are out.
    Disconnect(moProcess->GetPid(), SOCKET);
    OpenMonitor();
    owner->hold = false;
    EXPECT_EQ(Result("MONI:INST 1,'ACT:TEMP?'"), "RA 0");
    Fire();
    EXPECT_EQ(NextMessage(), "MO 0001 ACT:TEMP 20");
    OSUtil::Send(new ReleaseAnswersSig(), owner->GetPid());
    ASSERT_TRUE(WaitUntil([&] { return owner->answered.load() == 3; }));
    EXPECT_EQ(Ask("MONI:STAT?"), "RA 0 MONI:STAT 1,1,\"MONI:INST 1,'ACT:TEMP?'\"");
    EXPECT_TRUE(NoMessage()) << "the old answers go nowhere";
    Fire();
    EXPECT_EQ(NextMessage(), "MO 0002 ACT:TEMP 20");
}

TEST_F(MoCuTest, StopPhaseThreeEndsEveryMonitor)
{
    OpenMonitor();
    EXPECT_EQ(Result("MONI:INST 1,'ACT:PRES?'"), "RA 0");
    InBlock([&] {
        auto* stop = new DeInitSignal(block, 0);
        stop->copyPids(initSignal);
        runDeInitPhase(3, stop);
        stop->free();
    });
    EXPECT_TRUE(timers.Timers()[0].killed);
    Fire();
    EXPECT_EQ(Result("MONI:STAT?"), "RA 0");
    EXPECT_TRUE(NoMessage());
    EXPECT_EQ(owner->queries.load(), 0) << "no list is left to collect";
}
