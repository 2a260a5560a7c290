#include "DQNProcess.h"

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "EventController.h"
#include "EventSignal.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The simulator form of the connector process (tag at 0, slave group 128) in a block with an event
// controller, up to its INIT phase 2; a recording stand-in of "CanSlaveProxy" takes what it sends.
class DQNProcessSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proxyProcess.onSignal = [this](SigBase* signal) {
            if (auto* registration = signalCast<CanSlaveAppRegSig>(signal))
                toProxy.push_back("register " + std::to_string(registration->getGroup()) +
                                  (registration->getPid() == process->GetPid() ? " by the process" : ""));
            else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
            {
                uint8_t data[4] = {};
                const uint8_t length = message->copyData(data, sizeof data);
                std::string text = std::to_string(message->getGroup()) + ":" + std::to_string(message->getCommand());
                for (uint8_t i = 0; i < length; ++i)
                    text += " " + std::to_string(data[i]);
                toProxy.push_back(text);
            }
            signal->free();
        };
        core.runPhases(2);
    }
    void TearDown() override
    {
        core.run([&] { process.reset(); });
    }

    RecordingProcess proxyProcess;
    ScopedProcess proxy{proxyProcess, "DQNSimulatorTestProxy"};
    // Written by the proxy's thread before it counts the signal, read after WaitForCount.
    std::vector<std::string> toProxy;
    std::unique_ptr<DQNProcess> process;
    ControllerBlock core{"DQNSimulatorTestCore", [&](InitSignal& init) {
                             init.setPid("CanSlaveProxy", proxy.pid);
                             process = DQNProcess::StartForSimulator(0, 128);
                         }};
};

// The slave's connector mode is set once the slave reports its connection: GPIO, code 1, as a table
// without devices starts; its supply outputs follow the settings, both off before any value arrives.
TEST_F(DQNProcessSimulatorTest, TheModeGoesToTheSlaveOnceItIsConnected)
{
    EXPECT_TRUE(proxyProcess.WaitForCount(1));
    EXPECT_EQ((std::vector<std::string>{"register 128 by the process"}), toProxy);
    core.run([&] { OSUtil::Send(new CanSlaveAppConSig(), process->GetPid()); });
    EXPECT_TRUE(proxyProcess.WaitForCount(4));
    EXPECT_EQ((std::vector<std::string>{"register 128 by the process", "128:6 1", "128:4 0 0", "128:4 1 0"}), toProxy);
}

// A hardware error switches both outputs off once, a second error number does not switch again; the
// overcurrent test then switches the 24 V output off.
TEST_F(DQNProcessSimulatorTest, AHardwareErrorSwitchesBothOutputsOffOnce)
{
    core.run([&] { OSUtil::Send(new CanSlaveAppConSig(), process->GetPid()); });
    ASSERT_TRUE(proxyProcess.WaitForCount(4));
    core.run([&] {
        OSUtil::Send(new EventSignal('V', 82, 7, -1, false), process->GetPid());
        OSUtil::Send(new EventSignal('V', 82, 8, -1, false), process->GetPid());
        OSUtil::Send(new EventSignal('V', 0, 1, -1, false), process->GetPid());
    });
    EXPECT_TRUE(proxyProcess.WaitForCount(7));
    EXPECT_EQ((std::vector<std::string>{"register 128 by the process", "128:6 1", "128:4 0 0", "128:4 1 0", "128:4 0 0",
                                        "128:4 1 0", "128:4 1 0"}),
              toProxy);
}
}  // namespace
