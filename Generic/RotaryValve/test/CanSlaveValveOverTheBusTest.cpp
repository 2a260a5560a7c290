// The debug client of one module plays the CAN master of the valve of another module: it connects to
// that module's "CanSlaveValve" over the two brokers and their bus, commands the valve and hears its
// events.
#include "AsyncTraceLines.h"
#include "CanSlaveValveDebugClient.h"
#include "CanSlaveValveSig.h"
#include "ControllerBlock.h"
#include "DisconnectSig.h"
#include "OSUtil.h"
#include "RegUserSig.h"
#include "ServiceInfoSig.h"
#include "TwoBrokerNodes.h"
#include "ValveBlock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr const char* PREFIX = "CanSlaveValveDebugClient::sigHandler(";

// The module of node A: a core with the debug client only.
class MasterModule
{
public:
    explicit MasterModule(int32_t broker)
        : core("MasterCore", [&, broker](InitSignal& init) {
              init.setPid("Remote", broker);
              client = new CanSlaveValveDebugClient;
              client->Start();
          })
    {
        core.runPhases(6);
        core.run([&] {
            trace = std::make_unique<AsyncTraceLines>(std::initializer_list<const char*>{"CanSlaveValveDebugClient"},
                                                      TraceScope::ASYNC | TraceScope::LEVEL1);
        });
    }
    ~MasterModule()
    {
        core.run([&] {
            trace.reset();
            EXPECT_TRUE(OSUtil::KillProcess(client->GetPid(), OSUtil::WAIT_INFINITE));
            delete client;
        });
    }
    // Waits for the trace line of the client, without its prefix.
    bool Traced(const std::string& rest)
    {
        return WaitUntil([&] {
            const Texts lines = trace->Lines();
            return std::find(lines.begin(), lines.end(), PREFIX + rest) != lines.end();
        });
    }

    CanSlaveValveDebugClient* client = nullptr;
    ControllerBlock core;
    std::unique_ptr<AsyncTraceLines> trace;
};

TEST(CanSlaveValveOverTheBusTest, TheDebugClientDrivesTheValveOfAnotherModule)
{
    TwoBrokerNodes nodes;
    ValveBlock valve({}, nodes.b.pid());
    valve.StartUp();
    MasterModule master(nodes.a.pid());
    // Node A's broker knows the service of node B.
    KeepingPeer watcher("ServiceWatcher");
    auto* user = new RegUserSig();
    user->addService("CanSlaveValve");
    OSUtil::SendAs(user, nodes.a.pid(), watcher.pid());
    ASSERT_TRUE(WaitUntil([&] {
        for (ServiceInfoSig* info : watcher.all<ServiceInfoSig>())
            if (info->countModules("CanSlaveValve") == 1)
                return true;
        return false;
    }));
    const int32_t client = master.client->GetPid();
    auto command = [&](int32_t token, const std::vector<int32_t>& values, const char* text = nullptr) {
        return valve.CommandTo(client, token, values, 0, nullptr, text);
    };

    // Not connected: nothing to send or close.
    EXPECT_EQ("0/0", command(CanSlaveValveDebugClient::TOKEN_SEND, {1, 3}));
    EXPECT_EQ("0/0", command(CanSlaveValveDebugClient::TOKEN_DISCONNECT, {}));

    EXPECT_EQ("0/1", command(CanSlaveValveDebugClient::TOKEN_CONNECT, {}, TwoBrokerNodes::ID_B.c_str()));
    ASSERT_TRUE(WaitUntil([&] { return valve.valve->getMode() == RotaryValve::MODE_CAN_SLAVE; }));
    ASSERT_TRUE(WaitUntil([&] {
        const Texts lines = master.trace->Lines();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind(std::string(PREFIX) + "ConnectSig) CanSlaveValve, " + TwoBrokerNodes::ID_B +
                                  " accepts connection, RSID is ",
                              0) == 0;
        });
    }));
    EXPECT_EQ("0/0", command(CanSlaveValveDebugClient::TOKEN_CONNECT, {}, TwoBrokerNodes::ID_B.c_str()));
    // The end of another connection leaves this one open.
    master.core.run([&] { OSUtil::Send(new DisconnectSig(0xFFFF), client); });
    EXPECT_EQ("0/0", command(CanSlaveValveDebugClient::TOKEN_CONNECT, {}, TwoBrokerNodes::ID_B.c_str()));

    EXPECT_EQ("0/1", command(CanSlaveValveDebugClient::TOKEN_SEND, {0, 0}));
    EXPECT_TRUE(master.Traced("TotabSignal) sends RS_CS_VALVE_INIT with parameter 0"));
    EXPECT_TRUE(master.Traced("CanSlaveValveEventSig) receives RS_CS_VALVE_ACT_POS with parameter 1"));
    EXPECT_TRUE(master.Traced("CanSlaveValveEventSig) receives RS_CS_VALVE_STATE with state RS_CS_VALVE_STATE_READY"));
    EXPECT_EQ("0/1", command(CanSlaveValveDebugClient::TOKEN_SEND, {1, 3}));
    EXPECT_TRUE(master.Traced("TotabSignal) sends RS_CS_VALVE_POS with parameter 3"));
    EXPECT_TRUE(master.Traced("CanSlaveValveEventSig) receives RS_CS_VALVE_POS_DONE with parameter 3"));
    EXPECT_EQ("0/1", command(CanSlaveValveDebugClient::TOKEN_SEND, {9, 4}));
    EXPECT_TRUE(master.Traced("TotabSignal) sends unknown command 9 with parameter 4"));

    // Closed at once, before the brokers have done anything.
    EXPECT_EQ("0/1", command(CanSlaveValveDebugClient::TOKEN_DISCONNECT, {}));
    EXPECT_EQ("0/0", command(CanSlaveValveDebugClient::TOKEN_SEND, {1, 2}));
    EXPECT_TRUE(WaitUntil([&] { return valve.valve->getMode() == RotaryValve::MODE_NORMAL; }));
}

TEST(CanSlaveValveOverTheBusTest, TheDebugClientTracesEveryEvent)
{
    TwoBrokerNodes nodes;
    MasterModule master(nodes.a.pid());
    const int32_t client = master.client->GetPid();
    struct Case
    {
        uint16_t code;
        int32_t parameter;
        const char* rest;
    };
    const Case cases[] = {
        {1, 4, "RS_CS_VALVE_SWITCHED_FAILED with parameter 4"},
        {2, 5, "RS_CS_VALVE_POS_DONE with parameter 5"},
        {3, 6, "RS_CS_VALVE_ACT_POS with parameter 6"},
        {4, 0, "RS_CS_VALVE_STATE with state RS_CS_VALVE_STATE_READY"},
        {4, 1, "RS_CS_VALVE_STATE with state RS_CS_VALVE_STATE_RUNNING"},
        {4, 2, "RS_CS_VALVE_STATE with state RS_CS_VALVE_STATE_NOT_READY"},
        {4, 3, "RS_CS_VALVE_STATE with state RS_CS_VALVE_STATE_ERROR"},
        {4, 7, "RS_CS_VALVE_STATE with unknown state 7"},
        {9, 8, "unknown event 9 with parameter 8"},
    };
    for (const Case& c : cases)
    {
        master.core.run([&] { OSUtil::Send(new CanSlaveValveEventSig(0, c.code, c.parameter), client); });
        EXPECT_TRUE(master.Traced(std::string("CanSlaveValveEventSig) receives ") + c.rest)) << c.rest;
    }
}
}  // namespace
