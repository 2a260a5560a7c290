#include "VoltageOutput.h"

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "DisconnectSig.h"
#include "EventSignal.h"
#include "GPIOCommandSig.h"
#include "InitSignal.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "RequestConnectSig.h"
#include "TotabSignal.h"
#include "VoltageParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int32_t TOKEN_V24 = VoltageParameters::ON5 + 5;
constexpr uint16_t CLIENT = 0x8001;
constexpr uint16_t OTHER = 0x8002;

// The outputs of a CAN slave (group 128) after their first INIT phase, started, with local control and
// remote clients allowed, used from a process of a block; a recording stand-in of "CanSlaveProxy" takes
// the switch messages, as "<output> <on>".
class VoltageOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proxyProcess.onSignal = [this](SigBase* signal) {
            if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
            {
                uint8_t data[2] = {};
                (void)message->copyData(data, sizeof data);
                EXPECT_EQ(4, message->getCommand());
                toSlave.push_back(std::to_string(data[0]) + " " + std::to_string(data[1]));
            }
            signal->free();
        };
        core.run([&] {
            outputs = std::make_unique<VoltageOutput>(128, false);
            InitSignal init(core.id(), 1);
            init.setPid("CanSlaveProxy", proxy.pid);
            outputs->init(init);
            outputs->start();
            outputs->setAccess(true, true);
        });
    }
    void TearDown() override
    {
        core.run([&] { outputs.reset(); });
    }

    // The command's acknowledgement and reply code.
    std::pair<int32_t, int32_t> Command(int32_t token, int32_t value)
    {
        std::pair<int32_t, int32_t> result;
        core.run([&] {
            TotabSignal command(token);
            command.setArgList(std::make_unique<ParElemInt>(value, ParElem::DIR_INOUT, false, 1, false));
            EXPECT_TRUE(outputs->handleTotabSignal(command));
            result = {command.getAck(), command.getReplyCode()};
        });
        return result;
    }
    bool Connect(uint16_t socket)
    {
        bool accepted = false;
        core.run([&] {
            RequestConnectSig request(socket, "P5162K:DEAAB00001", "DQN_VOLT");
            request.setSender(remote.pid);
            outputs->handleConnectRequest(request);
            accepted = request.refused == 0;
        });
        return accepted;
    }
    void Remote(uint16_t socket, uint16_t command, uint16_t mask, uint16_t levels)
    {
        core.run([&] {
            GPIOCommandSig remoteCommand;
            remoteCommand.rsid = socket;
            remoteCommand.setCommand(command);
            remoteCommand.setArguments(mask, levels);
            outputs->handleRemoteCommand(remoteCommand);
        });
    }
    void Event(int32_t number, int32_t parameter)
    {
        core.run([&] { outputs->handleEvent(EventSignal('V', number, parameter, -1, false)); });
    }

    RecordingProcess proxyProcess;
    ScopedProcess proxy{proxyProcess, "VoltageOutputTestProxy"};
    RecordingProcess remoteProcess;
    ScopedProcess remote{remoteProcess, "VoltageOutputTestRemote"};
    // Written by the stand-in's thread before it counts the signal, read after WaitForCount.
    std::vector<std::string> toSlave;
    ControllerBlock core{"VoltageOutputTestCore"};
    std::unique_ptr<VoltageOutput> outputs;
};

// A connected client owns the outputs: its connection and its leaving switch both off, a second client
// is refused, local commands and mode changes switch nothing meanwhile, and an unknown remote command or
// one of another socket is dropped.
TEST_F(VoltageOutputTest, AConnectedClientOwnsTheOutputs)
{
    core.run([&] { outputs->switchByModeExplicit(true, true); });
    EXPECT_TRUE(Connect(CLIENT));
    EXPECT_FALSE(Connect(OTHER));
    EXPECT_EQ((std::pair<int32_t, int32_t>{1, 0}), Command(TOKEN_V24, 1));
    core.run([&] { outputs->switchByModeExplicit(true, true); });
    Remote(OTHER, 2, 3, 3);
    Remote(CLIENT, 7, 3, 3);
    Remote(CLIENT, 2, 2, 2);
    core.run([&] { outputs->handleRemoteDisconnect(DisconnectSig(CLIENT)); });
    EXPECT_TRUE(proxyProcess.WaitForCount(7));
    EXPECT_EQ((std::vector<std::string>{"0 1", "1 1", "0 0", "1 0", "1 1", "0 0", "1 0"}), toSlave);
}

// A hardware error switches both outputs off once and refuses switching on with its number until it is
// cleared; switching off stays allowed.
TEST_F(VoltageOutputTest, AHardwareErrorBlocksSwitchingOnUntilItIsCleared)
{
    core.run([&] { outputs->switchByModeExplicit(true, true); });
    Event(82, 9);
    Event(82, 10);
    EXPECT_EQ((std::pair<int32_t, int32_t>{0, 10}), Command(TOKEN_V24, 1));
    EXPECT_EQ((std::pair<int32_t, int32_t>{1, 0}), Command(TOKEN_V24, 0));
    core.run([&] { outputs->switchByModeExplicit(true, true); });
    Event(82, 0);
    EXPECT_EQ((std::pair<int32_t, int32_t>{1, 0}), Command(TOKEN_V24, 1));
    EXPECT_TRUE(proxyProcess.WaitForCount(6));
    EXPECT_EQ((std::vector<std::string>{"0 1", "1 1", "0 0", "1 0", "1 0", "1 1"}), toSlave);
}

// The slave's reports: a 24 V switch-on sets the state, an overcurrent clears it; other data are ignored.
TEST_F(VoltageOutputTest, TheSlavesReportsSetThe24VState)
{
    auto report = [&](uint8_t command, uint8_t output, uint8_t value) {
        core.run([&] {
            CanSlaveAppDataSig message(128, command, new uint8_t[2]{output, value}, 2);
            EXPECT_TRUE(outputs->handleSlaveData(message));
        });
    };
    bool on = false;
    report(4, 0, 1);
    core.run([&] { on = outputs->is24VOn(); });
    EXPECT_FALSE(on);
    report(4, 1, 1);
    core.run([&] { on = outputs->is24VOn(); });
    EXPECT_TRUE(on);
    report(5, 2, 3);
    core.run([&] { on = outputs->is24VOn(); });
    EXPECT_TRUE(on);
    report(5, 1, 3);
    core.run([&] { on = outputs->is24VOn(); });
    EXPECT_FALSE(on);
}
}  // namespace
