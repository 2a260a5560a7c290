#include "CuTestSupport.h"
#include "SigTraceText.h"
#include "TraceCu.h"
#include "TraceCuProcess.h"
#include "TraceForced.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class TraceCuTest : public CuUnitTest
{
protected:
    TraceCuTest()
    {
        InBlock([&] { TraceServer::RegisterBlock(block, "CuUnitTestBlock", TraceServer::BLOCK_CORE, true); });
        StartBlock(
            [&] {
                traceProcess = std::make_unique<TraceCuProcess>();
                traceProcess->Start();
            },
            1);
    }
    ~TraceCuTest() override
    {
        traceProcess.reset();
        InBlock([&] {
            TraceServer::SetOutPID(0);
            TraceServer::UnregisterBlock(block);
        });
    }

    bool OpenTrace(uint32_t socketId, int32_t controllerId)
    {
        return Connect(traceProcess->GetPid(), "TR", socketId, controllerId, 1408, 512);
    }
    // The next unit that goes out, confirmed at once; its sid into socketId.
    std::string NextText(uint32_t* socketId = nullptr)
    {
        SignalHandle<TavokSig> unit = NextUnit();
        if (unit == nullptr)
            return "no unit";
        if (unit->getKind() == TavokSig::KIND_DONE)
            return "confirmation";
        if (socketId != nullptr)
            *socketId = unit->getSid();
        std::string text = unit->dataAsString();
        Confirm(std::move(unit), traceProcess->GetPid());
        return text;
    }
    // Units until one holds the text; false when the bound passes first.
    bool TextArrives(const std::string& text)
    {
        for (;;)
        {
            const std::string next = NextText();
            if (next == "no unit")
                return false;
            if (next.find(text) != std::string::npos)
                return true;
        }
    }
    // A forced line of the block.
    void Trace(const std::string& text)
    {
        InBlock([&] { TRACE_FORCE_STREAM(text); });
    }
    int32_t OutPid()
    {
        int32_t pid = -1;
        InBlock([&] { pid = TraceServer::GetOutPID(); });
        return pid;
    }

    TraceServerFixture traceServer;
    std::unique_ptr<TraceCuProcess> traceProcess;
};
}  // namespace

TEST_F(TraceCuTest, OpeningRoutesTheBlocksTraceToTheSocket)
{
    ASSERT_TRUE(OpenTrace(0x00010001, 1));
    EXPECT_EQ(NextText(), "\nTraceCU opened\n");
    EXPECT_EQ(OutPid(), traceProcess->GetPid());
    Trace("first line");
    EXPECT_TRUE(TextArrives("first line\n"));
}

TEST_F(TraceCuTest, TonAndToffSwitchTheForwarding)
{
    ASSERT_TRUE(OpenTrace(0x00010001, 1));
    EXPECT_EQ(NextText(), "\nTraceCU opened\n");
    SendData(traceProcess->GetPid(), 0x00010001, "toff");
    EXPECT_EQ(NextText(), "confirmation") << "the command's unit comes back as confirmation";
    EXPECT_EQ(NextText(), "Trace out stopped\n");
    EXPECT_EQ(OutPid(), 0);
    Trace("not forwarded");
    SendData(traceProcess->GetPid(), 0x00010001, "ton");
    EXPECT_EQ(NextText(), "confirmation");
    EXPECT_EQ(NextText(), "Trace out started\n") << "nothing came while the forwarding was off";
    EXPECT_EQ(OutPid(), traceProcess->GetPid());

    SendData(traceProcess->GetPid(), 0x00010001, "TON");
    EXPECT_EQ(NextText(), "confirmation");
    const std::string answer = NextText();
    EXPECT_EQ(answer.find("Trace out started"), std::string::npos) << "TON is a trace-shell command: " << answer;
}

TEST_F(TraceCuTest, ClosingASocketSwitchesTheOutputOffOnlyWhenItWasTheLast)
{
    ASSERT_TRUE(OpenTrace(0x00010001, 1));
    ASSERT_TRUE(OpenTrace(0x00020001, 2));
    EXPECT_FALSE(OpenTrace(0x00030001, 2)) << "one TR socket per controller";
    EXPECT_EQ(NextText(), "\nTraceCU opened\n");
    EXPECT_EQ(NextText(), "\nTraceCU opened\n");
    Disconnect(traceProcess->GetPid(), 0x00010001);
    Trace("still forwarded");
    uint32_t socket = 0;
    EXPECT_EQ(NextText(&socket), "still forwarded\n");
    EXPECT_EQ(socket, 0x00020001u);
    EXPECT_EQ(OutPid(), traceProcess->GetPid());
    Disconnect(traceProcess->GetPid(), 0x00020001);
    ASSERT_TRUE(WaitUntil([&] { return OutPid() == 0; }));
}

TEST_F(TraceCuTest, TheLastSocketToCloseGivesTheBlocksTraceBackToItsOutputBefore)
{
    TraceLineCollector console;
    const int32_t consolePid = OSUtil::CreateProcess(&console, "ConsoleStandIn", 8000, 20, block, 0);
    OSUtil::StartProcess(consolePid);
    InBlock([&] { TraceServer::SetOutPID(consolePid); });
    const struct
    {
        const char* name;
        std::vector<const char*> commands;  // sent on the socket before it closes
    } cases[] = {
        {"forwarding on", {}},
        {"switched off by toff", {"toff"}},
        {"switched on again by ton", {"toff", "ton"}},
        {"switched on twice", {"ton"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(OpenTrace(0x00010001, 1));
        EXPECT_EQ(NextText(), "\nTraceCU opened\n");
        EXPECT_EQ(OutPid(), traceProcess->GetPid());
        for (const char* command : each.commands)
        {
            SendData(traceProcess->GetPid(), 0x00010001, command);
            EXPECT_EQ(NextText(), "confirmation");
            // "toff" writes its line before it switches the output off.
            EXPECT_TRUE(TextArrives("Trace out"));
        }
        Disconnect(traceProcess->GetPid(), 0x00010001);
        ASSERT_TRUE(WaitUntil([&] { return OutPid() == consolePid; }));
        console.Clear();
        Trace("on the console again");
        EXPECT_TRUE(console.WaitForCount(1));
        EXPECT_NE(console.Lines().front().find("on the console again"), std::string::npos);
    }
    InBlock([&] { TraceServer::SetOutPID(0); });
    (void)OSUtil::KillProcess(consolePid, OSUtil::WAIT_INFINITE);
}

TEST_F(TraceCuTest, TooManyLiveTraceLinesSwitchTheTraceOffOnceAndTellEverySocket)
{
    ASSERT_TRUE(OpenTrace(0x00010001, 1));
    ASSERT_TRUE(OpenTrace(0x00020001, 2));
    EXPECT_EQ(NextText(), "\nTraceCU opened\n");
    EXPECT_EQ(NextText(), "\nTraceCU opened\n");
    std::vector<std::unique_ptr<SigTraceText>> alive;
    while (SigTrace::getLiveCount() <= TraceCuProcess::TRACE_LINE_LIMIT)
        alive.push_back(std::make_unique<SigTraceText>("alive"));
    Trace("the line that trips");
    std::vector<std::string> texts;
    std::vector<uint32_t> sockets;
    while (texts.size() < 4)
    {
        uint32_t socket = 0;
        texts.push_back(NextText(&socket));
        sockets.push_back(socket);
    }
    alive.clear();
    const std::string limit =
        "Trace-CU: trace-signal limit exceeded! \ncommand 'clear * all' executed\nTRACE SWITCHED OFF!\n";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), limit), 2);
    EXPECT_EQ(std::count(sockets.begin(), sockets.end(), 0x00010001u), 2);
    EXPECT_EQ(OutPid(), 0);
    Trace("after the guard");
    SendData(traceProcess->GetPid(), 0x00010001, "ton");
    EXPECT_EQ(NextText(), "confirmation");
    EXPECT_EQ(NextText(), "Trace out started\n") << "nothing came while the output was off";
}

namespace
{
// A unit of the test's own thread: as the thread plays "Tavok", its units come to its queue.
class TraceCuSendTest : public TraceCuTest
{
protected:
    std::vector<size_t> Lengths()
    {
        std::vector<size_t> lengths;
        while (SignalHandle<TavokSig> unit = NextUnit(OSUtil::RECEIVE_NO_WAIT))
            lengths.push_back(unit->getLength());
        return lengths;
    }
};
}  // namespace

TEST_F(TraceCuSendTest, TextGoesOutInPiecesOfTheOutSize)
{
    TraceCu unit(1, 0x00010001, TAVOK_PID, 1408, 512, TraceCuProcess::CREDIT, traceProcess.get());
    unit.sendText(std::string(3000, 't'));
    EXPECT_EQ(Lengths(), (std::vector<size_t>{1408, 1408, 184}));
    EXPECT_EQ(unit.getCredit(), TraceCuProcess::CREDIT - 3);
}

TEST_F(TraceCuSendTest, AFullQueueDropsTextWithOneNoticePerCongestion)
{
    TraceCu unit(1, 0x00010001, TAVOK_PID, 40, 512, TraceCuProcess::CREDIT, traceProcess.get());
    for (int n = 0; n < TraceCuProcess::CREDIT + 1001; ++n)
        unit.sendText("x");
    EXPECT_EQ(unit.getCredit(), 0);
    EXPECT_EQ(unit.getPendingCount(), 1001u);
    unit.sendText("dropped");
    unit.sendText("dropped too");
    EXPECT_EQ(unit.getPendingCount(), 1002u) << "one notice, then nothing";

    // Every unit is confirmed until all credits are back; the notice is among them.
    size_t lost = 0;
    for (;;)
    {
        SignalHandle<TavokSig> sent = NextUnit(OSUtil::RECEIVE_NO_WAIT);
        if (sent == nullptr)
            break;
        if (sent->dataAsString() == "------------ no more buffers. TRACES LOST ...\n\n")
            ++lost;
        sent->setKind(TavokSig::KIND_DONE);
        unit.handle(sent.release());
    }
    EXPECT_EQ(lost, 1u);
    EXPECT_EQ(unit.getCredit(), TraceCuProcess::CREDIT);
    EXPECT_EQ(unit.getPendingCount(), 0u);

    // A new congestion gets its own notice.
    for (int n = 0; n < TraceCuProcess::CREDIT + 1002; ++n)
        unit.sendText("y");
    EXPECT_EQ(unit.getPendingCount(), 1002u);
    while (NextUnit(OSUtil::RECEIVE_NO_WAIT) != nullptr)
    {
    }
}
