#include "VeltoNmtProc.h"
#include "VeltoRouterProc.h"

#include "IdentityMessageSig.h"
#include "NmtMessages.h"
#include "NmtRegSig.h"
#include "VeltoPowerSig.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoStartSig.h"

#include "BusTestSupport.h"
#include "FileSystemForcedLines.h"
#include "PanicRecorder.h"
#include "ShellCall.h"
#include "TestModuleIdentity.h"
#include "TraceTestSupport.h"
#include "VeltoDummySig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::string RULE(58, '-');

std::string Hex6(int32_t pid)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(pid));
    return text;
}

// The router, named as the shell looks for it, over a controlled bus, with collectors for the receive
// and the transmit process, a local node, a hosted slave and the power switch.
struct RouterShellHarness
{
    RouterShellHarness()
        : ticks(100, 0, 0), controller(new RecordingCtrl), bus(controller, 4), rx(rxOwner, "ShellTestRx"),
          tx(txOwner, "ShellTestTx"), node(nodeOwner, "ShellTestNode"), slave(slaveOwner, "ShellTestSlave"),
          power(powerOwner, "ShellTestPower")
    {
        router.Init(&bus, rx.pid, tx.pid);
        router.SetPowerPid(power.pid);
        routerProcess = std::make_unique<BusProcess>(router, "VeltoRouterProcess");
    }
    ~RouterShellHarness() { routerProcess.reset(); }

    int32_t Pid() const { return routerProcess->pid; }
    void From(int32_t sender, SigBase* signal) { OSUtil::SendAs(signal, Pid(), sender); }
    // The shell command's forced lines; the request is answered after everything sent before it.
    std::vector<std::string> Shell(const std::string& command, int expectedResult = TraceFunction::SUCCESS)
    {
        FileSystemForcedLines forced;
        EXPECT_EQ(expectedResult, CallShellFunction(command)) << command;
        return forced.Get();
    }

    ManualTicks ticks;
    RecordingCtrl* controller;
    VeltoIf bus;
    CollectorProcess rxOwner;
    CollectorProcess txOwner;
    CollectorProcess nodeOwner;
    CollectorProcess slaveOwner;
    CollectorProcess powerOwner;
    BusProcess rx;
    BusProcess tx;
    BusProcess node;
    BusProcess slave;
    BusProcess power;
    VeltoRouterProc router;
    std::unique_ptr<BusProcess> routerProcess;
};

// Network management of one block, with a collector for its router. Every tick ends a response window.
struct NmtShellHarness
{
    explicit NmtShellHarness(uint32_t windowMs) : ticks(100, windowMs, 0), routerStandIn(routerOwner, "ShellTestRouter")
    {
        EXPECT_TRUE(TestModuleIdentity::Identify());
        nmt.Setup(routerStandIn.pid, false);
        nmtProcess = std::make_unique<BusProcess>(nmt, "VeltoNmtProcess");
        // The shell finds the block's network management once its process runs.
        EXPECT_TRUE(WaitUntil([] { return VeltoNmtProc::PidOfBlock(OSUtil::GetCurrentBlock()) != -1; }));
    }
    ~NmtShellHarness() { nmtProcess.reset(); }

    void Send(SigBase* signal) { OSUtil::SendAs(signal, nmtProcess->pid, routerStandIn.pid); }
    void Tick() { ManualTicks::Tick(nmtProcess->pid); }
    void Open()
    {
        Send(new VeltoStartSig);
        Send(new VeltoRouterChangeSig(VeltoRouterChangeSig::NETWORK_OPEN, 128, 5));
    }
    std::vector<std::string> Dump()
    {
        FileSystemForcedLines forced;
        EXPECT_EQ(TraceFunction::SUCCESS, CallShellFunction("VeltoNmtList(" + std::to_string(OSUtil::GetCurrentBlock()) + ")"));
        return forced.Get();
    }

    ManualTicks ticks;
    CollectorProcess routerOwner;
    BusProcess routerStandIn;
    VeltoNmtProc nmt;
    std::unique_ptr<BusProcess> nmtProcess;
};
} // namespace

TEST(VeltoNetworkShell, TheRouterListShowsLocalAndRemoteNodesAndHostedSlaves)
{
    PanicRecorder panics;
    RouterShellHarness h;
    h.From(h.node.pid, new NmtRegSig(NmtRegSig::NODE_REGISTER, 64, 0, "", "", 0));
    h.From(h.node.pid, new NmtRegSig(NmtRegSig::NODE_CONNECT, 3, 0x00C1, "G1234A", "DEAAB12345", 0));
    h.From(h.slave.pid, new NmtRegSig(NmtRegSig::SLAVE_REGISTER, 64, 0, "", "", 0));
    h.From(h.rx.pid, new AliveMessageSig(0x00ABCDEF, 0x00C1, 17, AliveMessageSig::EXTENSION));
    h.From(h.rx.pid, new IdentityMessageSig(17, "G9999A", "XYAAB00001"));
    // A node that speaks another protocol stays in the table, marked.
    h.From(h.rx.pid, new AliveMessageSig(0x00000042, 0x0001, 20, 0x40));
    const uint32_t localId = TestModuleIdentity::UniqueId();
    char local[96];
    std::snprintf(local, sizeof local, "%s, 0x28,  3, G1234A, DEAAB12345, 0x00C1, 0x%08X", Hex6(h.node.pid).c_str(),
                  localId);
    EXPECT_EQ((std::vector<std::string>{"CAN Power:         ON", "   ", "Router List", "Local Nodes:",
                                        "PID, Status, NodeNo, Type, SerNo, DevAttr, UniqueID", RULE, local, "   ",
                                        "Remote Nodes:", "Status, NodeNo, Type, SerNo, DevAttr, UniqueID, ProtoExt",
                                        RULE, "0x0E, 17, G9999A, XYAAB00001, 0x00C1, 0x00ABCDEF, 0xC0",
                                        "0x10, 20, , , 0x0001, 0x00000042, 0x40", "   ", "Local Slaves:",
                                        "PID, NodeNo", RULE, Hex6(h.slave.pid) + ",  -"}),
              h.Shell("VeltoRouterList()"));
    h.From(h.slave.pid, new NmtRegSig(NmtRegSig::SLAVE_CONNECT, 9, 0, "", "", 0));
    EXPECT_EQ(Hex6(h.slave.pid) + ",  9 ", h.Shell("VeltoRouterList()").back());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(VeltoNetworkShell, LatencyWithoutAValueKeepsTheLimit)
{
    PanicRecorder panics;
    RouterShellHarness h;
    EXPECT_EQ((std::vector<std::string>{"maximum latency : 0 ms"}), h.Shell("VeltoLatency(5)"));
    // Two ticks in a row, far less than a tick apart, make a latency above the limit of 5 ms: fatal.
    ManualTicks::Tick(h.Pid());
    ManualTicks::Tick(h.Pid());
    const std::vector<std::string> answer = h.Shell("VeltoLatency()");
    ASSERT_EQ(1u, answer.size());
    EXPECT_NE("maximum latency : 0 ms", answer[0]);
    ASSERT_EQ(1u, panics.Texts().size());
    EXPECT_EQ(0u, panics.Texts()[0].rfind("max latency : ", 0));
    // The query reset the maximum and left the limit of 5 ms: the next early tick is fatal again.
    ManualTicks::Tick(h.Pid());
    h.Shell("VeltoLatency(0)");
    EXPECT_EQ(2u, panics.Texts().size());
    // A limit that is no number changes nothing.
    EXPECT_EQ((std::vector<std::string>{"VeltoLatency: bad latency limit"}),
              h.Shell("VeltoLatency(-3)", TraceFunction::PARAMETER_ERROR));
}

TEST(VeltoNetworkShell, PowerCommandSwitchesThePowerAndEndsAutomaticControl)
{
    RouterShellHarness h;
    EXPECT_TRUE(h.Shell("VeltoRouterControlPower(0)").empty());
    EXPECT_EQ("CAN Power:        OFF", h.Shell("VeltoRouterList()").front());
    ASSERT_TRUE(h.powerOwner.WaitForCount(1));
    ASSERT_NE(nullptr, h.powerOwner.At<VeltoPowerSig>(0));
    EXPECT_FALSE(h.powerOwner.At<VeltoPowerSig>(0)->IsOn());
    // No remote power node: automatic control would switch the power on at the life tick; it is off.
    ManualTicks::Tick(h.Pid());
    EXPECT_EQ("CAN Power:        OFF", h.Shell("VeltoRouterList()").front());
    EXPECT_EQ(1u, h.powerOwner.Count());
    h.Shell("VeltoRouterControlPower(0x10)");
    EXPECT_EQ("CAN Power:         ON", h.Shell("VeltoRouterList()").front());
}

TEST(VeltoNetworkShell, DisabledHostingKeepsSlaveAnswersFromTheAdministration)
{
    RouterShellHarness h;
    CollectorProcess adminOwner;
    BusProcess admin(adminOwner, "ShellTestAdmin");
    h.router.SetSlaveAdminPid(admin.pid);
    h.From(h.rx.pid, new NumberSharingAnswerSig(0x1234, 1));
    ASSERT_TRUE(adminOwner.WaitForCount(1));
    EXPECT_TRUE(h.Shell("VeltoRouterDisableHosting()").empty());
    h.From(h.rx.pid, new NumberSharingAnswerSig(0x1234, 1));
    // Once the router has answered the shell it has dealt with the answer before; a probe sent after
    // that reaches the administration behind anything the router passed on.
    h.Shell("VeltoRouterList()");
    OSUtil::Send(new VeltoDummySig, admin.pid);
    ASSERT_TRUE(adminOwner.WaitForCount(2));
    EXPECT_NE(nullptr, adminOwner.At<VeltoDummySig>(1));
}

TEST(VeltoNetworkShell, ControlMessagesGoToEveryLocalNodeAndOntoTheBus)
{
    RouterShellHarness h;
    h.From(h.node.pid, new NmtRegSig(NmtRegSig::NODE_REGISTER, 64, 0, "", "", 0));
    h.controller->state = VeltoIf::STATE_ONLINE;
    ManualTicks::Tick(h.Pid());
    struct Case
    {
        const char* command;
        uint32_t destination;
        uint16_t code;
        uint32_t parameter;
    } cases[] = {
        {"VeltoRouterControlLifeKeeping(0)", 128, NodeControlSig::CONTROL_LIFE_KEEPING, 0},
        {"VeltoRouterControlLifeKeeping(7)", 128, NodeControlSig::CONTROL_LIFE_KEEPING, 1},
        {"VeltoRouterInjectControlMessage(12, 5, 0x1000)", 12, NodeControlSig::CONTROL_RESTART, 0x1000},
        {"VeltoRouterInjectControlMessage(128, 300, 1)", 128, 300, 1},
    };
    size_t expected = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(h.Shell(c.command).empty());
        ++expected;
        ASSERT_TRUE(h.nodeOwner.WaitForCount(expected + 1));  // the network-open notice came first
        ASSERT_TRUE(h.txOwner.WaitForCount(expected));
        for (NodeControlSig* control : {h.nodeOwner.At<NodeControlSig>(expected), h.txOwner.At<NodeControlSig>(expected - 1)})
        {
            ASSERT_NE(nullptr, control);
            EXPECT_EQ(c.destination, control->GetTargetNode());
            EXPECT_EQ(c.code, control->GetControlCode());
            EXPECT_EQ(c.parameter, control->GetParameter());
        }
    }
}

TEST(VeltoNetworkShell, MissingOrBadArgumentsAreAnsweredAndChangeNothing)
{
    PanicRecorder panics;
    RouterShellHarness h;
    struct Case
    {
        const char* command;
        const char* answer;
    } cases[] = {
        {"VeltoNmtList()", "VeltoDumpLifeList: no block id"},
        {"VeltoNmtList(abc)", "VeltoDumpLifeList: no block id"},
        {"VeltoRouterControlLifeKeeping()", "VeltoRouterControlLifeKeeping: missing parameter"},
        {"VeltoRouterControlPower()", "VeltoRouterControlPower: missing parameter"},
        {"VeltoRouterControlPower(on)", "VeltoRouterControlPower: missing parameter"},
        {"VeltoRouterInjectControlMessage(1, 2)", "VeltoRouterInjectControlMessage: missing parameter(s)"},
        {"VeltoRouterInjectControlMessage(1, x, 2)", "VeltoRouterInjectControlMessage: missing parameter(s)"},
        {"VeltoRouterInjectControlMessage(31, 2, 0)", "VeltoRouterInjectControlMessage: parameter out of range"},
        {"VeltoRouterInjectControlMessage(3, 65536, 0)", "VeltoRouterInjectControlMessage: parameter out of range"},
        {"VeltoRouterInjectControlMessage(-1, 2, 0)", "VeltoRouterInjectControlMessage: parameter out of range"},
    };
    for (const Case& c : cases)
        EXPECT_EQ((std::vector<std::string>{c.answer}), h.Shell(c.command, TraceFunction::PARAMETER_ERROR)) << c.command;
    EXPECT_EQ(0u, h.txOwner.Count());
    EXPECT_EQ(0u, h.powerOwner.Count());
    EXPECT_EQ("CAN Power:         ON", h.Shell("VeltoRouterList()").front());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(VeltoNetworkShell, WithoutARouterTheCommandsSaySo)
{
    PanicRecorder panics;
    FileSystemForcedLines forced;
    EXPECT_EQ(TraceFunction::PARAMETER_ERROR, CallShellFunction("VeltoRouterList()"));
    EXPECT_EQ(TraceFunction::PARAMETER_ERROR, CallShellFunction("VeltoRouterControlLifeKeeping(1)"));
    EXPECT_EQ((std::vector<std::string>{"VeltoRouterList: no router", "VeltoRouterControlLifeKeeping: no router"}),
              forced.Get());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(VeltoNetworkShell, TheNmtDumpFollowsTheState)
{
    {
        NmtShellHarness h(100000);
        EXPECT_EQ((std::vector<std::string>{"Network:           in-active", "Restarts:          0",
                                            "Local number:      not connected"}),
                  h.Dump());
        h.Open();
        h.Tick();  // the request goes out; the window is long
        EXPECT_EQ((std::vector<std::string>{"Network:           active", "Restarts:          0",
                                            "Local number:      waiting for responses"}),
                  h.Dump());
    }
    NmtShellHarness h(0);
    h.Open();
    h.Tick();  // request
    h.Tick();  // window over: number 0
    h.Tick();  // connected
    h.Send(new AliveMessageSig(0x00ABCDEF, 0x00C1, 5, AliveMessageSig::EXTENSION));
    h.Send(new IdentityMessageSig(5, "G9999A", "XYAAB00001"));
    h.Send(new AliveMessageSig(0x00000042, 0x0001, 7, AliveMessageSig::EXTENSION));
    const std::vector<std::string> dump = h.Dump();
    ASSERT_GE(dump.size(), 8u);
    EXPECT_EQ((std::vector<std::string>{"Network:           active", "Restarts:          0", "Local number:       0",
                                        "Network manager:  YES", "   ", "Life List:",
                                        "Node, DevAttr, Unique-ID, Extension, Status, Type, Serial", RULE}),
              std::vector<std::string>(dump.begin(), dump.begin() + 8));
    const std::vector<std::string> entries(dump.begin() + 8, dump.end());
    EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), " 5, 0x00C1, 0x00ABCDEF, 0xC0, 0x0E, G9999A, XYAAB00001"));
    EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), " 7, 0x0001, 0x00000042, 0xC0, 0x0E"));
}

TEST(VeltoNetworkShell, TheDumpOfABlockWithoutNetworkManagementSaysSo)
{
    FileSystemForcedLines forced;
    EXPECT_EQ(TraceFunction::SUCCESS, CallShellFunction("VeltoNmtList(0x7FFF0000)"));
    EXPECT_EQ((std::vector<std::string>{"VeltoDumpLifeList: block not found"}), forced.Get());
}

TEST(VeltoNetworkShell, TheDebugShellCallsTheCommandsByName)
{
    TraceServerFixture server;
    TraceTestBlock block("NetworkShellBlock");
    RouterShellHarness h;
    const std::vector<std::string> latency = block.Command("call VeltoLatency()");
    EXPECT_NE(latency.end(), std::find(latency.begin(), latency.end(), "maximum latency : 0 ms"));
    EXPECT_NE(latency.end(), std::find(latency.begin(), latency.end(), "Successfully executed 'VeltoLatency()'\n"));
    const std::vector<std::string> missing = block.Command("call VeltoRouterInjectControlMessage(1)");
    EXPECT_NE(missing.end(),
              std::find(missing.begin(), missing.end(), "VeltoRouterInjectControlMessage: missing parameter(s)"));
}
