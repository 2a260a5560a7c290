#include "RunningHost.h"
#include "RunningHub.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <unistd.h>

// The hosted universal valve's service "CanSlaveValve", driven by the core's own debug client through the
// core's broker: a controller on port 9100 gives the client's commands on the core's IN unit, the client
// plays the CAN master of the valve, and the trace shows the service's and the client's side of it.
namespace
{
constexpr char SLAVE_TYPE[] = "P5108K";
const std::string CLIENT = "CanSlaveValveDebugClient::sigHandler(";
const std::string RECEIVES = CLIENT + "CanSlaveValveEventSig) receives ";
const std::string SERVICE = "CanSlaveValveService ";

struct HostedValve : RunningSlaveHost
{
    explicit HostedValve(const char* name)
        : RunningSlaveHost(name, 218, SLAVE_TYPE), program(host.Program()), controller(host)
    {
        if (!ready)
            return;
        unit = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
        ready = unit != HostController::REFUSED && TraceRemote();
    }
    ~HostedValve() { StopHub(hub); }

    // The trace of the client and of the service on the console.
    bool TraceRemote()
    {
        for (const char* line :
             {"bshell 6", "ton", "set CanSlaveValveDebugClient stream", "set CanSlaveValveService stream"})
            program.Type(line);
        return TraceSettingsInForce(program, "CanSlaveValveService");
    }
    // The command is acknowledged and the trace then shows each of the lines, in their order.
    void SendAndTrace(const std::string& command, std::initializer_list<std::string> traced)
    {
        const size_t from = program.ErrorOutput().size();
        ASSERT_EQ("RA 00000 " + command, Ask(command));
        size_t at = from;
        for (const std::string& line : traced)
        {
            ASSERT_TRUE(program.WaitForErrorTextAfter(line, at)) << line << "\n" << program.ErrorOutput().substr(from);
            at = program.ErrorOutput().find(line, at) + line.size();
        }
    }
    // The client connects, retried while the broker does not know the service yet; the client is
    // disconnected again afterwards, and the valve is the host's.
    bool ConnectOnceOffered(const std::string& connect)
    {
        for (int attempt = 0; attempt < 30; ++attempt)
        {
            const size_t from = program.ErrorOutput().size();
            if (Ask(connect) != "RA 00000 " + connect || !program.WaitForErrorTextAfter(" connection", from))
                return false;
            if (program.ErrorOutput().find("accepts connection, RSID is", from) != std::string::npos)
                return Ask("CSV:~DIS") == "RA 00000 CSV:~DIS" &&
                       program.WaitForErrorTextAfter("TYPE_UNLOCK and clears mDisconnectPending", from);
            program.WaitForErrorText("\x01", 500);
        }
        return false;
    }
    std::string Ask(const std::string& line) { return controller.Ask(unit, line); }
    std::string AskUntil(const std::string& line, const std::string& wanted)
    {
        return ::AskUntil(controller, program, unit, line, wanted, 30000);
    }

    ChildProcess& program;
    HostController controller;
    uint16_t unit = HostController::REFUSED;
};

TEST(PelkoHostCanSlaveValveTest, TheDebugClientPlaysTheMasterOfTheHostedValve)
{
    HostedValve valve("PelkoHostCanSlaveValve");
    ASSERT_TRUE(valve.ready) << valve.program.ErrorOutput();
    EXPECT_EQ("RA 00000 ACT:POS 1", valve.AskUntil("ACT:POS?", "RA 00000 ACT:POS 1"));

    // Nothing to send or end before a connection.
    for (const char* line : {"CSV:~SEND 0,0", "CSV:~DIS"})
        EXPECT_EQ(std::string("RE 00000 ") + line, valve.Ask(line));

    const std::string module = std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL;
    const std::string connect = "CSV:~CON \"" + module + "\"";
    // The valve offers its service once its start-up has ended: the broker refuses until then.
    ASSERT_TRUE(valve.ConnectOnceOffered(connect)) << valve.program.ErrorOutput();
    valve.SendAndTrace(connect, {SERVICE + "accepts incoming connectsion request with RSID ",
                                 SERVICE + "receives CanSlaveValveSignal with TYPE_LOCK and reply OK",
                                 "CanSlaveValve, " + module + " accepts connection, RSID is "});
    EXPECT_EQ("RE 00000 " + connect, valve.Ask(connect));

    // The master's init: the actual position and the state.
    valve.SendAndTrace("CSV:~SEND 0,0", {CLIENT + "TotabSignal) sends RS_CS_VALVE_INIT with parameter 0",
                                         RECEIVES + "RS_CS_VALVE_ACT_POS with parameter 1",
                                         RECEIVES + "RS_CS_VALVE_STATE with state RS_CS_VALVE_STATE_READY"});

    // The host's own position only keeps the books; its tilde command is refused.
    EXPECT_EQ("RA 00000 POS 4", valve.Ask("POS 4"));
    EXPECT_EQ("RA 00000 ACT:POS 1", valve.Ask("ACT:POS?"));
    EXPECT_EQ("RE 12345 ~POS 2", valve.Ask("~POS 2"));

    // The master's positions: one the valve has switches it, others are answered as failed and move nothing.
    valve.SendAndTrace("CSV:~SEND 1,3", {CLIENT + "TotabSignal) sends RS_CS_VALVE_POS with parameter 3",
                                         RECEIVES + "RS_CS_VALVE_POS_DONE with parameter 3"});
    EXPECT_EQ("RA 00000 ACT:POS 3", valve.Ask("ACT:POS?"));
    for (const char* position : {"0", "99"})
    {
        valve.SendAndTrace(std::string("CSV:~SEND 1,") + position,
                           {RECEIVES + "RS_CS_VALVE_SWITCHED_FAILED with parameter " + position});
        EXPECT_EQ("RA 00000 ACT:POS 3", valve.Ask("ACT:POS?"));
    }

    // Clearing an error and an unknown command reach the valve through the service.
    valve.SendAndTrace("CSV:~SEND 2,0", {CLIENT + "TotabSignal) sends RS_CS_VALVE_CLEAR_ERROR with parameter 0",
                                         SERVICE + "receives CanSlaveValveCommandSig with command 2 and parameter 0"});
    valve.SendAndTrace("CSV:~SEND 7,1", {CLIENT + "TotabSignal) sends unknown command 7 with parameter 1",
                                         SERVICE + "receives CanSlaveValveCommandSig with command 7 and parameter 1"});

    // The master leaves: the valve is unlocked and is the host's again, which moves it to the host's position.
    valve.SendAndTrace("CSV:~DIS",
                       {SERVICE + "accepts incoming disconnect request with RSID ",
                        SERVICE + "receives CanSlaveValveSignal with TYPE_UNLOCK and clears mDisconnectPending"});
    EXPECT_EQ("RE 00000 CSV:~SEND 1,2", valve.Ask("CSV:~SEND 1,2"));
    EXPECT_EQ("RA 00000 ACT:POS 4", valve.AskUntil("ACT:POS?", "RA 00000 ACT:POS 4"));

    // The service takes a new master afterwards.
    valve.SendAndTrace(connect, {"CanSlaveValve, " + module + " accepts connection, RSID is "});
    valve.SendAndTrace("CSV:~SEND 1,5", {RECEIVES + "RS_CS_VALVE_POS_DONE with parameter 5"});
    valve.SendAndTrace("CSV:~DIS",
                       {SERVICE + "receives CanSlaveValveSignal with TYPE_UNLOCK and clears mDisconnectPending"});
    EXPECT_EQ(std::string::npos, valve.program.ErrorOutput().find("PANIC")) << valve.program.ErrorOutput();
    EXPECT_EQ(0, valve.host.Stop());
}
// Two programs on one hub: the first one's debug client is the CAN master of the second one's valve over
// the bus; the second one's own client is refused while that master holds the valve, and is taken once the
// master has left and the valve is available again.
TEST(PelkoHostCanSlaveValveTest, AMasterOfAnotherProgramDrivesTheValveAndASecondMasterWaitsForIt)
{
    const std::string pipe = "PelkoHostCanSlaveValveBus-" + std::to_string(::getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder masterRoot("PelkoHostCanSlaveValveBusMaster");
    TestFolder valveRoot("PelkoHostCanSlaveValveBusValve");
    const std::string masterModule = std::string(SLAVE_TYPE) + ":DEAAB00231";
    const std::string valveModule = std::string(SLAVE_TYPE) + ":DEAAB00232";
    RunningHost master(masterRoot, 231, {"/PIPE", pipe, "/SLAVE", masterModule}, "DEAAB00231");
    RunningHost valve(valveRoot, 232, {"/PIPE", pipe, "/SLAVE", valveModule}, "DEAAB00232");
    for (RunningHost* host : {&master, &valve})
    {
        ASSERT_TRUE(host->Ready() &&
                    host->Program().WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, host->Serial())))
            << host->Program().ErrorOutput();
        for (const char* line :
             {"bshell 6", "ton", "set CanSlaveValveDebugClient stream", "set CanSlaveValveService stream"})
            host->Program().Type(line);
        ASSERT_TRUE(TraceSettingsInForce(host->Program(), "CanSlaveValveService"));
    }
    HostController masterController(master);
    HostController valveController(valve);
    const uint16_t masterUnit = masterController.OpenOnceKnown(SLAVE_TYPE, "IN");
    const uint16_t valveUnit = valveController.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, masterUnit);
    ASSERT_NE(HostController::REFUSED, valveUnit);
    ChildProcess& program = master.Program();
    ChildProcess& served = valve.Program();
    EXPECT_EQ("RA 00000 ACT:POS 1",
              AskUntil(valveController, served, valveUnit, "ACT:POS?", "RA 00000 ACT:POS 1", 30000));

    // The master's broker may not know the other module yet: it refuses until it does.
    const std::string connect = "CSV:~CON \"" + valveModule + "\"";
    bool accepted = false;
    for (int attempt = 0; attempt < 30 && !accepted; ++attempt)
    {
        const size_t from = program.ErrorOutput().size();
        ASSERT_EQ("RA 00000 " + connect, masterController.Ask(masterUnit, connect));
        ASSERT_TRUE(program.WaitForErrorTextAfter(" connection", from));
        accepted = program.ErrorOutput().find("accepts connection, RSID is", from) != std::string::npos;
        if (!accepted)
            program.WaitForErrorText("\x01", 500);
    }
    ASSERT_TRUE(accepted) << program.ErrorOutput();

    // The valve's own client is a second master: refused, and the service takes none until the valve is
    // available again.
    size_t from = served.ErrorOutput().size();
    EXPECT_EQ("RA 00000 " + connect, valveController.Ask(valveUnit, connect));
    for (const std::string& step :
         {SERVICE + "rejects incoming connectsion request", "CanSlaveValve, " + valveModule + " rejects connection"})
        EXPECT_TRUE(served.WaitForErrorTextAfter(step, from)) << step << "\n" << served.ErrorOutput().substr(from);

    // The first master switches the valve over the bus; the second one's commands go nowhere.
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 CSV:~SEND 1,4", masterController.Ask(masterUnit, "CSV:~SEND 1,4"));
    EXPECT_TRUE(program.WaitForErrorTextAfter(RECEIVES + "RS_CS_VALVE_POS_DONE with parameter 4", from))
        << program.ErrorOutput().substr(from);
    EXPECT_EQ("RA 00000 ACT:POS 4", valveController.Ask(valveUnit, "ACT:POS?"));
    EXPECT_EQ("RE 00000 CSV:~SEND 1,2", valveController.Ask(valveUnit, "CSV:~SEND 1,2"));

    // The master leaves: the valve goes back to the host, is available again and takes the second master.
    from = served.ErrorOutput().size();
    EXPECT_EQ("RA 00000 CSV:~DIS", masterController.Ask(masterUnit, "CSV:~DIS"));
    EXPECT_TRUE(served.WaitForErrorTextAfter(
        SERVICE + "receives CanSlaveValveSignal with TYPE_AVAIL and send service available", from))
        << served.ErrorOutput().substr(from);
    from = served.ErrorOutput().size();
    EXPECT_EQ("RA 00000 " + connect, valveController.Ask(valveUnit, connect));
    EXPECT_TRUE(served.WaitForErrorTextAfter("CanSlaveValve, " + valveModule + " accepts connection, RSID is ", from))
        << served.ErrorOutput().substr(from);
    EXPECT_EQ("RA 00000 CSV:~DIS", valveController.Ask(valveUnit, "CSV:~DIS"));
    for (RunningHost* host : {&master, &valve})
    {
        EXPECT_EQ(std::string::npos, host->Program().ErrorOutput().find("PANIC"));
        EXPECT_EQ(0, host->Stop()) << host->Program().ErrorOutput();
    }
    StopHub(hub);
}
}  // namespace
