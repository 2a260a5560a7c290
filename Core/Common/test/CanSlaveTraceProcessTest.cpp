#include "CanSlaveTraceProcess.h"

#include "CanSlaveAppSig.h"
#include "SlaveCoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Bytes = std::vector<uint8_t>;

// A hosted slave core's trace process beside a stand-in of its proxy that keeps what it is sent.
class CanSlaveTraceProcessTest : public ::testing::Test
{
protected:
    CanSlaveTraceProcessTest()
    {
        process.Make([] { return new CanSlaveTraceProcess(); }, {{"CanSlaveProxy", proxy.pid}});
        process.Init(1);
        process.Init(2);
    }

    void Connect()
    {
        OSUtil::Send(new CanSlaveAppConSig(), process->GetPid());
        // Handled in order: the connection is known once the line has come back.
        FromSlave(CanSlaveTraceProcess::TRACE_LINE, "connected");
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = core.Lines();
            return std::find(lines.begin(), lines.end(), "connected") != lines.end();
        }));
    }
    void FromSlave(uint8_t command, const std::string& text)
    {
        auto* bytes = new uint8_t[text.size()];
        std::memcpy(bytes, text.data(), text.size());
        auto* message = new CanSlaveAppDataSig(CanSlaveTraceProcess::GROUP, command, bytes,
                                               static_cast<uint8_t>(text.size()));
        message->channel = CanSlaveAppDataSig::SLAVE_TO_HOST_CHANNEL;
        OSUtil::SendAs(message, process->GetPid(), proxy.pid);
    }
    // The lines of a shell or trace command run in the slave core.
    std::vector<std::string> Command(const std::string& command) { return core.Command(command); }
    // The messages sent to the proxy so far: command, then the data bytes.
    std::vector<Bytes> Sent()
    {
        std::vector<Bytes> sent;
        proxy.Sync();
        while (SignalHandle<CanSlaveAppDataSig> message = proxy.TakeNow<CanSlaveAppDataSig>())
        {
            EXPECT_EQ(CanSlaveTraceProcess::GROUP, message->getGroup());
            Bytes bytes{message->getCommand()};
            bytes.resize(1 + message->getDataLength());
            message->copyData(bytes.data() + 1, message->getDataLength());
            sent.push_back(bytes);
        }
        return sent;
    }

    TraceServerFixture server;
    KeepingProcess proxy{"CanSlaveProxyStandIn"};
    TraceTestBlock core{"SlaveCoreBlock"};
    ProcessInCore<CanSlaveTraceProcess> process{core};
};

Bytes ScopeMessage(uint8_t level, const std::string& name)
{
    Bytes bytes{CanSlaveTraceProcess::SET_SCOPE, level};
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.resize(18, 0);
    return bytes;
}

TEST_F(CanSlaveTraceProcessTest, TheShellFunctionsSendTheirMessagesOnceTheSlaveIsConnected)
{
    SignalHandle<CanSlaveAppRegSig> registration = proxy.Take<CanSlaveAppRegSig>();
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ(3, registration->getGroup());
    EXPECT_EQ(process->GetPid(), registration->getPid());
    // Before the connection nothing goes out.
    Command("call CanSlaveTraceStore()");
    EXPECT_TRUE(Sent().empty());
    Connect();

    const struct
    {
        const char* command;
        const char* result;
        std::vector<Bytes> sent;
    } cases[] = {
        {"call CanSlaveTraceScope(\"ABCDEFGHIJKLMNOPQRST\", 2)", "Successfully executed", {ScopeMessage(2, "ABCDEFGHIJKLMNO")}},
        {"call CanSlaveTraceScope(\"Motor\")", "Successfully executed", {ScopeMessage(1, "Motor")}},
        {"call CanSlaveTraceScope(*, 0)", "Successfully executed", {ScopeMessage(0, "*")}},
        {"call CanSlaveTraceScope(\"Motor\", 4)", "Parameter error", {}},
        {"call CanSlaveTraceScope(Motor)", "Parameter error", {}},
        {"call CanSlaveTraceScope()", "Parameter error", {}},
        {"call CanSlaveTraceFunc(0x1234, 1)", "Successfully executed", {{4, 0x12, 0x34, 0, 1, 0, 0, 0, 0}}},
        {"call CanSlaveTraceFunc(7, 0x10002, -1, 3)", "Successfully executed", {{4, 0, 7, 0, 2, 0xFF, 0xFF, 0, 3}}},
        {"call CanSlaveTraceFunc(7, x)", "Parameter error", {}},
        {"call CanSlaveTraceFunc()", "Parameter error", {}},
        {"call CanSlaveTraceFuncList()", "Successfully executed", {{3}}},
        {"call CanSlaveTraceScopeList()", "Successfully executed", {{5}}},
        {"call CanSlaveTraceStore()", "Successfully executed", {{2}}},
    };
    for (const auto& each : cases)
    {
        const std::vector<std::string> lines = Command(each.command);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(each.result);
        })) << each.command;
        EXPECT_EQ(each.sent, Sent()) << each.command;
    }
}

TEST_F(CanSlaveTraceProcessTest, TheTraceFacilitysSlaveCommandsReachTheSlave)
{
    Connect();
    Command("sflist");
    Command("slist");
    Command("sstore");
    Command("sset Valve 3");
    Command("scall 9 1 2 3");
    EXPECT_EQ((std::vector<Bytes>{{3}, {5}, {2}, ScopeMessage(3, "Valve"), {4, 0, 9, 0, 1, 0, 2, 0, 3}}), Sent());
}

TEST_F(CanSlaveTraceProcessTest, TheSlavesTraceLinesBecomeForcedLinesOfTheModule)
{
    core.output.Clear();
    FromSlave(CanSlaveTraceProcess::TRACE_LINE, std::string("motor at 12\0rest", 16));
    FromSlave(2, "not a line");
    FromSlave(CanSlaveTraceProcess::TRACE_LINE, "no zero");
    EXPECT_TRUE(WaitUntil([&] { return core.Lines().size() >= 2; }));
    EXPECT_EQ((std::vector<std::string>{"motor at 12", "no zero"}), core.Lines());
}

TEST_F(CanSlaveTraceProcessTest, OutsideAHostedSlaveCoreTheCommandsAreRefused)
{
    TraceTestBlock module("ModuleCoreBlock");
    const std::vector<std::string> lines = module.Command("call CanSlaveTraceFuncList()");
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Command available for slave modules only!"));
    EXPECT_TRUE(Sent().empty());
}
}  // namespace
