#include "CanSlaveTestProc.h"

#include "CanSlaveAppSig.h"
#include "ManualTimers.h"
#include "OSUtilHunt.h"
#include "SlaveCoreTestSupport.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}

std::string DataOf(CanSlaveAppDataSig& message)
{
    std::string data(message.getDataLength(), '\0');
    message.copyData(reinterpret_cast<uint8_t*>(data.data()), message.getDataLength());
    return data;
}

// The test client started from the shell in a slave core whose proxy the test plays; ticks are the test's.
TEST(CanSlaveTestProcTest, OnceConnectedEveryTickSendsALongerPieceOfTheTestTextAndTracesTheAnswer)
{
    TraceServerFixture server;
    ManualTimers timers;
    TraceTestBlock core("SlaveCoreBlock");
    KeepingProcess proxy("CanSlaveProxy", core.block);
    core.Command("set VeltoSlaveTestProc stream");
    core.Command("set VeltoSlaveTestProc level 1");
    EXPECT_TRUE(HasLineStarting(core.Command("call CanSlaveProxyStartTestProc()"),
                                "Successfully executed 'CanSlaveProxyStartTestProc()'"));
    SignalHandle<CanSlaveAppRegSig> registration = proxy.Take<CanSlaveAppRegSig>();
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ(66, registration->getGroup());
    const int32_t client = registration->getPid();
    // One client at a time.
    EXPECT_TRUE(HasLineStarting(core.Command("call CanSlaveProxyStartTestProc()"),
                                "Parameter error when executing 'CanSlaveProxyStartTestProc()'"));

    auto tick = [&] { OSUtil::Send(new TimeOverSignal(0, nullptr, CanSlaveTestProc::TICK_MS, 0), client); };
    tick();  // not connected: nothing is sent
    OSUtil::Send(new CanSlaveAppConSig(), client);
    // The length runs on for the whole program: each message is one character longer than the one before.
    const std::string text = "0123456789ABCDEFGHIJKLMNOPQRST";
    size_t length = std::string::npos;
    for (int round = 0; round < 3; ++round)
    {
        tick();
        SignalHandle<CanSlaveAppDataSig> message = proxy.Take<CanSlaveAppDataSig>();
        ASSERT_NE(nullptr, message);
        EXPECT_EQ(66, message->getGroup());
        EXPECT_EQ(49, message->getCommand());
        const std::string data = DataOf(*message);
        if (length == std::string::npos)
            length = data.size();
        EXPECT_EQ(text.substr(0, length), data);
        length = length == text.size() ? 0 : length + 1;
        auto* bytes = new uint8_t[2]{'o', 'k'};
        OSUtil::SendAs(new CanSlaveAppDataSig(66, 49, bytes, 2), client, proxy.pid);
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<std::string> lines = core.Lines();
            return std::count(lines.begin(), lines.end(), "SlaveTestProc: data buffer, len 2") == 1;
        }));
        const std::vector<std::string> lines = core.Lines();
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "SlaveTestProc: got data sig, group B, cmd 1"));
        core.output.Clear();
    }
    EXPECT_EQ(0u, proxy.Count<CanSlaveAppDataSig>());
    (void)OSUtil::KillProcess(client);  // another process, no time limit: never false
}
// Without a proxy in the core the shell is refused with the line of the failed hunt; no client starts.
TEST(CanSlaveTestProcTest, WithoutAProxyTheStartIsRefusedAndTheProgramRunsOn)
{
    TraceServerFixture server;
    TraceTestBlock core("SlaveCoreBlock");
    const std::vector<std::string> lines = core.Command("call CanSlaveProxyStartTestProc()");
    EXPECT_TRUE(HasLineStarting(lines, "Parameter error when executing 'CanSlaveProxyStartTestProc()'"));
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<std::string> all = core.Lines();
        return std::find(all.begin(), all.end(), "Init: hunting CanSlaveProxy failed") != all.end();
    }));
    int32_t client = -1;
    EXPECT_FALSE(OSUtil::Hunt("CanSlaveTestProc", 0, &client, nullptr));
}
}  // namespace
