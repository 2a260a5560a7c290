#include "GPIOHandler.h"

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "DisconnectSig.h"
#include "GPIOCommandSig.h"
#include "GPIOEventSig.h"
#include "InitSignal.h"
#include "ProcessTestSupport.h"
#include "RequestConnectSig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The handler of a CAN slave's lines (group 128, with contacts) after its first INIT phase, used from a
// process of a block; recording stand-ins of "CanSlaveProxy" and "Remote" take what it sends.
class GPIOHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proxyProcess.onSignal = [this](SigBase* signal) {
            if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
            {
                uint8_t data[8] = {};
                const uint8_t length = message->copyData(data, sizeof data);
                std::string text = std::to_string(message->getCommand());
                for (uint8_t i = 0; i < length; ++i)
                    text += " " + std::to_string(data[i]);
                toSlave.push_back(text);
            }
            signal->free();
        };
        remoteProcess.onSignal = [this](SigBase* signal) {
            if (auto* closed = signalCast<DisconnectSig>(signal))
                toRemote.push_back("disconnect " + std::to_string(closed->rsid));
            else if (auto* report = signalCast<GPIOEventSig>(signal))
            {
                uint16_t lines = 0;
                uint16_t edges = 0;
                report->getLevelsAndEdges(lines, edges);
                toRemote.push_back("event " + std::to_string(lines) + "," + std::to_string(edges));
            }
            signal->free();
        };
        core.run([&] {
            handler = std::make_unique<GPIOHandler>(true, 128, false);
            InitSignal init(core.id(), 1);
            init.setPid("CanSlaveProxy", proxy.pid);
            init.setPid("Remote", remote.pid);
            handler->init(init, "DQNProcess");
            handler->start();
        });
    }
    void TearDown() override
    {
        core.run([&] { handler.reset(); });
    }

    void Slave(uint8_t command, std::vector<uint8_t> data)
    {
        core.run([&] {
            auto* bytes = new uint8_t[data.size()];
            std::copy(data.begin(), data.end(), bytes);
            CanSlaveAppDataSig message(128, command, bytes, static_cast<uint8_t>(data.size()));
            EXPECT_TRUE(handler->handleSlaveData(message));
        });
    }
    void Remote(uint16_t socket, uint16_t command, uint16_t first, uint16_t second)
    {
        core.run([&] {
            GPIOCommandSig remoteCommand;
            remoteCommand.rsid = socket;
            remoteCommand.setCommand(command);
            remoteCommand.setArguments(first, second);
            handler->handleRemoteCommand(remoteCommand);
        });
    }
    bool Connect(uint16_t socket)
    {
        bool accepted = false;
        core.run([&] {
            RequestConnectSig request(socket, "P5162K:DEAAB00001", "GPIO");
            request.setSender(remote.pid);
            handler->handleConnectRequest(request);
            accepted = request.refused == 0;
        });
        return accepted;
    }
    std::vector<std::string> ToSlave(size_t count)
    {
        EXPECT_TRUE(proxyProcess.WaitForCount(count));
        return toSlave;
    }
    std::vector<std::string> ToRemote(size_t count)
    {
        EXPECT_TRUE(remoteProcess.WaitForCount(count));
        return toRemote;
    }

    RecordingProcess proxyProcess;
    ScopedProcess proxy{proxyProcess, "GPIOHandlerTestProxy"};
    RecordingProcess remoteProcess;
    ScopedProcess remote{remoteProcess, "GPIOHandlerTestRemote"};
    // Written by the stand-ins' threads before they count the signal, read after WaitForCount.
    std::vector<std::string> toSlave;
    std::vector<std::string> toRemote;
    ControllerBlock core{"GPIOHandlerTestCore"};
    std::unique_ptr<GPIOHandler> handler;
};

// A client that the access closes gives back the outputs it drives and its subscriptions.
TEST_F(GPIOHandlerTest, AClientClosedByTheModeReleasesItsOutputsAndSubscriptions)
{
    EXPECT_FALSE(Connect(0x8001));
    core.run([&] { handler->setAccess(false, true); });
    EXPECT_TRUE(Connect(0x8001));
    // 0xFFFF subscribes line 7 alone; GPO2 (pin 10) is driven low, which the slave takes inverted.
    Remote(0x8001, 1, 0xFFFF, 0);
    Remote(0x8001, 2, 0x0004, 0x0000);
    Remote(0x8002, 2, 0x0008, 0x0000);
    Remote(0x8001, 9, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"3 7 0", "1 10 1"}), ToSlave(2));
    // The slave reports line 7's level (the answer to the switch-on) and then an edge.
    Slave(2, {7, 1});
    Slave(3, {7, 2});
    core.run([&] { handler->setAccess(false, false); });
    EXPECT_EQ((std::vector<std::string>{"event 128,128", "disconnect 32769"}), ToRemote(2));
    // The switch-off goes at once: nothing is awaited any more.
    EXPECT_EQ((std::vector<std::string>{"3 7 0", "1 10 1", "3 7 1", "1 10 0"}), ToSlave(4));
}

// Faulty slave messages are traced and change nothing; a level report nobody waits for still counts.
TEST_F(GPIOHandlerTest, FaultySlaveMessagesAreRefusedWithoutStoppingTheHandler)
{
    Slave(2, {3});
    Slave(2, {9, 0});
    Slave(0, {30, 0, 0, 0, 0, 0});
    Slave(0, {17, 0});
    Slave(3, {12, 2});
    Slave(2, {3, 0});
    core.run([&] {
        CanSlaveAppDataSig other(128, 7, nullptr, 0);
        EXPECT_FALSE(handler->handleSlaveData(other));
    });
    core.run([&] { EXPECT_FALSE(handler->hasRemoteClients()); });
    EXPECT_TRUE(toSlave.empty());
}
}  // namespace
