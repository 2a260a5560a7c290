#include "RemoteServiceAccess.h"

#include "ControllerBlock.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "ProcessTestSupport.h"
#include "RequestConnectSig.h"
#include "ServiceAvailableSig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An access in a block with an event controller; a recording stand-in of the broker sends the
// requests and takes the announcements and disconnections.
class RemoteServiceAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brokerProcess.onSignal = [this](SigBase* signal) {
            if (auto* disconnect = signalCast<DisconnectSig>(signal))
                toBroker.push_back("disconnect " + std::to_string(disconnect->rsid));
            else if (signalCast<ServiceAvailableSig>(signal) != nullptr)
                toBroker.push_back("available");
            signal->free();
        };
        core.runPhases(EventController::PHASE_PREPARE);
    }
    void TearDown() override
    {
        core.run([&] { access.reset(); });
    }

    void Make(bool multiple, int32_t noClient, int32_t client, int32_t event)
    {
        core.run([&] { access = std::make_unique<RemoteServiceAccess>(multiple, noClient, client, event); });
    }
    // Whether the request of rsid was accepted.
    bool Connect(uint16_t rsid, const std::string& name)
    {
        bool accepted = false;
        core.run([&] {
            RequestConnectSig request(rsid, name, "DQN_VOLT");
            request.setSender(broker.pid);
            access->onConnectRequest(request);
            accepted = request.refused == 0;
        });
        return accepted;
    }
    void Disconnect(uint16_t rsid)
    {
        core.run([&] { access->onDisconnect(DisconnectSig(rsid)); });
    }
    void SetAccess(bool local, bool remote)
    {
        core.run([&] { access->setAccess(local, remote); });
    }
    std::vector<std::string> ToBroker(size_t count)
    {
        EXPECT_TRUE(brokerProcess.WaitForCount(count));
        return toBroker;
    }

    RecordingProcess brokerProcess;
    ScopedProcess broker{brokerProcess, "AccessTestBroker"};
    // Written by the broker's thread before it counts the signal, read after WaitForCount.
    std::vector<std::string> toBroker;
    ControllerBlock core{"AccessTestCore"};
    std::unique_ptr<RemoteServiceAccess> access;
};

TEST_F(RemoteServiceAccessTest, ARequestBeforeAnyModeIsRefusedAndTheServiceIsAnnouncedWhenEnabled)
{
    Make(true, 0, 0, 0);
    EXPECT_FALSE(Connect(0x8001, "A"));
    SetAccess(false, true);
    EXPECT_EQ((std::vector<std::string>{"available"}), ToBroker(1));
    EXPECT_TRUE(Connect(0x8001, "P5101K:1"));
    EXPECT_TRUE(Connect(0x8002, "P5101K:2"));
    core.run([&] { EXPECT_EQ("P5101K:1;P5101K:2", access->clientNames()); });
    // Disabling remote access closes every client's connection.
    SetAccess(true, false);
    EXPECT_EQ((std::vector<std::string>{"available", "disconnect 32769", "disconnect 32770"}), ToBroker(3));
    core.run([&] { EXPECT_FALSE(access->hasClients()); });
}

// The single-client form: its triggers and event around one client.
TEST_F(RemoteServiceAccessTest, ASingleClientServiceRefusesASecondClientAndReportsLocalControl)
{
    Make(false, 426, 427, 11127);
    SetAccess(true, true);
    EXPECT_EQ((std::vector<int32_t>{426}), core.takeTriggers());
    EXPECT_TRUE(Connect(0x8001, "A"));
    EXPECT_FALSE(Connect(0x8002, "B"));
    EXPECT_EQ((std::vector<int32_t>{427}), core.takeTriggers());
    Disconnect(0x8003);
    Disconnect(0x8001);
    EXPECT_EQ((std::vector<std::string>{"available"}), ToBroker(1));
    EXPECT_EQ((std::vector<int32_t>{426}), core.takeTriggers());
    EXPECT_EQ((std::vector<std::string>{"V11127,1", "V11127,0"}), core.events().Take(2));
    // Local control switched on again with no client fires the no-client trigger once more.
    SetAccess(false, true);
    SetAccess(true, true);
    EXPECT_EQ((std::vector<int32_t>{426}), core.takeTriggers());
}
}  // namespace
