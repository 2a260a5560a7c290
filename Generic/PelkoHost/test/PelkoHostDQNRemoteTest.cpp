/*
 * Runs two host programs on one hub and lets a controller on each side check what the other side's
 * commands cause. The client's commands are answered by its own program before the server has
 * necessarily acted, so effects on the server are polled and the client's view is read from its
 * trace. Tracing must therefore be in force before the first connect. Both tests follow the same
 * path: connect, drive the outputs, disconnect, then check that the server has its lines back. The
 * hub is started before the programs and stopped after them.
 */
#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The connector's service "GPIO" between two programs on one hub: the debug client of the first
// program's module core connects to the second program's service, drives its outputs and subscribes to
// its input edges, and gives the connector back when it disconnects.
namespace
{
// The process id keeps test programs running at the same time on separate pipes, and the suffix
// does so for the tests within one: process 4321 with "gpio" gives "HostDQNRemote-4321-gpio".
std::string Pipe(const std::string& test)
{
    return "HostDQNRemote-" + std::to_string(getpid()) + "-" + test;
}

// The server's broker may not know the client's module yet: it refuses until it does. True once the
// debug client traces the acceptance.
bool ConnectWhenKnown(HostController& controller, ChildProcess& program, uint16_t unit, const std::string& connect)
{
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        // Only text written after this point counts; otherwise the verdict on an earlier attempt
        // would be taken for this one's.
        const size_t from = program.ErrorOutput().size();
        EXPECT_EQ("RA 00000 " + connect, controller.Ask(unit, connect));
        // The command is answered with RA whatever the server decides, so the verdict comes from
        // the trace. This text matches both "accepts connection" and "rejects connection".
        EXPECT_TRUE(program.WaitForErrorTextAfter(" connection", from));
        if (program.ErrorOutput().find("accepts connection, RSID is", from) != std::string::npos)
            return true;
        // This text is not expected in the trace, so the wait runs out and serves as the pause
        // before the next attempt.
        program.WaitForErrorText("\x01", 500);
    }
    return false;
}

// The debug client's trace lines come on the first dynamic core's block (4).
void TraceDebugClient(ChildProcess& program)
{
    program.Type("bshell 4");
    program.Type("ton");
    program.Type("set DQNDebugClient stream");
    // The connect helper reads its verdict from these trace lines, so the settings must have taken
    // effect before it runs. A failed assertion here leaves only this helper, not the calling
    // test.
    ASSERT_TRUE(TraceSettingsInForce(program, "DQNDebugClient"));
}

TEST(PelkoHostDQNRemoteTest, ADebugClientDrivesAndWatchesTheLinesOfAnotherProgramsConnector)
{
    const std::string pipe = Pipe("gpio");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder clientRoot("PelkoHostDQNRemoteClient");
    TestFolder serverRoot("PelkoHostDQNRemoteServer");
    // Both programs get the same pipe but different serial numbers; type and serial number
    // together form the name under which one finds the other.
    RunningHost client(clientRoot, 128, {"/PIPE", pipe}, "DEAAB00128");
    RunningHost server(serverRoot, 129, {"/PIPE", pipe}, "DEAAB00129");
    ASSERT_TRUE(client.Ready());
    ASSERT_TRUE(server.Ready());
    ChildProcess& clientProgram = client.Program();
    TraceDebugClient(clientProgram);
    HostController clientController(client);
    HostController serverController(server);
    const uint16_t clientUnit = clientController.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    const uint16_t serverUnit = serverController.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, clientUnit);
    ASSERT_NE(HostController::REFUSED, serverUnit);
    const std::string service = "\"" + std::string(RunningHost::FIRST_CORE_TYPE) + ":DEAAB00129\"";
    const std::string connect = "DQN:~CON 0," + service;

    serverController.ExpectAnswers(serverUnit, {{"DQN:CFG 0", "RA 00000 DQN:CFG 0"}});
    // The parameter handler answers the setting before the connector has applied it.
    EXPECT_EQ("RA 00000 ACT:DQN:MODE \"GPIO\"",
              AskUntil(serverController, server.Program(), serverUnit, "ACT:DQN:MODE?", "RA 00000 ACT:DQN:MODE \"GPIO\""));
    ASSERT_TRUE(ConnectWhenKnown(clientController, clientProgram, clientUnit, connect)) << clientProgram.ErrorOutput();
    // The accepted connection moves the server's connector from "GPIO" to "Remote", and the locker
    // query then names the client by type and serial number.
    EXPECT_EQ("RA 00000 ACT:DQN:MODE \"Remote\"",
              AskUntil(serverController, server.Program(), serverUnit, "ACT:DQN:MODE?", "RA 00000 ACT:DQN:MODE \"Remote\""));
    const std::string clientId = std::string(RunningHost::FIRST_CORE_TYPE) + ":DEAAB00128";
    EXPECT_EQ("RA 00000 ACT:GPIO:LCKR \"" + clientId + "\"", serverController.Ask(serverUnit, "ACT:GPIO:LCKR?"));

    // Drive GPO2 low and GPO3 high (131188 holds the levels written since the start); the commanded
    // levels stay as they are while the client drives.
    clientController.ExpectAnswers(clientUnit, {{"DQN:~SEND 0,2,12,8", "RA 00000 DQN:~SEND 0,2,12,8"}});
    EXPECT_EQ("RA 00000 ACT:GPO2 0", AskUntil(serverController, server.Program(), serverUnit, "ACT:GPO2?", "RA 00000 ACT:GPO2 0"));
    serverController.ExpectAnswers(serverUnit, {{"GPO2 1", "RA 00000 GPO2 1"},
                                                {"ACT:GPO2?", "RA 00000 ACT:GPO2 0"},
                                                {"~FPGA? 131188", "RA 00000 ~FPGA 131188,1,\"0x00000008\""}});

    // Subscribe to line 3 and play its rising and falling edges on the server.
    clientController.ExpectAnswers(clientUnit, {{"DQN:~SEND 0,1,8,0", "RA 00000 DQN:~SEND 0,1,8,0"}});
    EXPECT_EQ("RA 00000 ~FPGA 131140,1,\"0x00000808\"",
              AskUntil(serverController, server.Program(), serverUnit, "~FPGA? 131140", "RA 00000 ~FPGA 131140,1,\"0x00000808\""));
    serverController.ExpectAnswers(serverUnit, {{"~FPGA 131144,2048", "RA 00000 ~FPGA 131144,2048"}});
    EXPECT_TRUE(clientProgram.WaitForErrorText("receives levels 0x0008, edges 0x0008")) << clientProgram.ErrorOutput();
    serverController.ExpectAnswers(serverUnit, {{"~FPGA 131144,8", "RA 00000 ~FPGA 131144,8"}});
    EXPECT_TRUE(clientProgram.WaitForErrorText("receives levels 0x0008, edges 0x0000")) << clientProgram.ErrorOutput();

    // Disconnecting gives the mode, the outputs and the edge reporting back.
    clientController.ExpectAnswers(clientUnit, {{"DQN:~DIS 0", "RA 00000 DQN:~DIS 0"},
                                                {"DQN:~SEND 0,0,0,0", "RE 00000 DQN:~SEND 0,0,0,0"}});
    EXPECT_EQ("RA 00000 ACT:DQN:MODE \"GPIO\"",
              AskUntil(serverController, server.Program(), serverUnit, "ACT:DQN:MODE?", "RA 00000 ACT:DQN:MODE \"GPIO\""));
    serverController.ExpectAnswers(serverUnit, {{"ACT:GPO2?", "RA 00000 ACT:GPO2 1"},
                                                {"~FPGA? 131188", "RA 00000 ~FPGA 131188,1,\"0x0000000c\""},
                                                {"~FPGA? 131140", "RA 00000 ~FPGA 131140,1,\"0x00000000\""},
                                                {"ACT:GPIO:LCKR?", "RA 00000 ACT:GPIO:LCKR \"\""},
                                                {"DQN:CFG 1", "RA 00000 DQN:CFG 1"}});
    // The QTN mode admits no remote client.
    EXPECT_EQ("RA 00000 ACT:DQN:MODE \"QTN\"",
              AskUntil(serverController, server.Program(), serverUnit, "ACT:DQN:MODE?", "RA 00000 ACT:DQN:MODE \"QTN\""));
    // Refusals from the first connect may already be in the trace, so only text from here on may
    // prove this one.
    const size_t from = clientProgram.ErrorOutput().size();
    EXPECT_EQ("RA 00000 " + connect, clientController.Ask(clientUnit, connect));
    // The trace names the service without the quotes that the command needs, so the first and last
    // characters are cut off.
    EXPECT_TRUE(clientProgram.WaitForErrorTextAfter(service.substr(1, service.size() - 2) + " rejects connection", from))
        << clientProgram.ErrorOutput().substr(from);
    // The rejected connect left no connection, so there is nothing to disconnect and the command
    // is refused.
    clientController.ExpectAnswers(clientUnit, {{"DQN:~DIS 0", "RE 00000 DQN:~DIS 0"}});
    for (RunningHost* host : {&client, &server})
    {
        EXPECT_EQ(std::string::npos, host->Program().ErrorOutput().find("PANIC"));
        const int exit = host->Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host->Program().ErrorOutput();
    }
    StopHub(hub);
}

// The service "DQN_VOLT" takes one client, which owns the supply outputs: its connection and its leaving
// switch both off, its command switches them, and the server's own commands switch nothing meanwhile.
TEST(PelkoHostDQNRemoteTest, ADebugClientOwnsTheSupplyOutputsOfAnotherProgramsConnector)
{
    const std::string pipe = Pipe("volt");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder clientRoot("PelkoHostDQNVoltClient");
    TestFolder serverRoot("PelkoHostDQNVoltServer");
    RunningHost client(clientRoot, 153, {"/PIPE", pipe}, "DEAAB00153");
    RunningHost server(serverRoot, 154, {"/PIPE", pipe}, "DEAAB00154");
    ASSERT_TRUE(client.Ready());
    ASSERT_TRUE(server.Ready());
    ChildProcess& clientProgram = client.Program();
    ChildProcess& serverProgram = server.Program();
    TraceDebugClient(clientProgram);
    serverProgram.Type("bshell 4");
    serverProgram.Type("ton");
    serverProgram.Type("set DQNVoltage stream");
    ASSERT_TRUE(TraceSettingsInForce(serverProgram, "DQNVoltage"));
    HostController clientController(client);
    HostController serverController(server);
    const uint16_t clientUnit = clientController.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    const uint16_t serverUnit = serverController.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, clientUnit);
    ASSERT_NE(HostController::REFUSED, serverUnit);
    // The 5 V output must be seen on first, or finding it off after the connect would prove
    // nothing.
    EXPECT_EQ("RA 00000 ACT:DQN:V5 1",
              AskUntil(serverController, serverProgram, serverUnit, "ACT:DQN:V5?", "RA 00000 ACT:DQN:V5 1"));
    const std::string service = "\"" + std::string(RunningHost::FIRST_CORE_TYPE) + ":DEAAB00154\"";
    // The first argument chooses the service: 1 is the supply outputs, where the other test uses 0
    // for the GPIO lines.
    ASSERT_TRUE(ConnectWhenKnown(clientController, clientProgram, clientUnit, "DQN:~CON 1," + service))
        << clientProgram.ErrorOutput();
    EXPECT_TRUE(serverProgram.WaitForErrorText("DQNVoltage, 5V/24V switched off by remote connect"));
    EXPECT_EQ("RA 00000 ACT:DQN:V5 0",
              AskUntil(serverController, serverProgram, serverUnit, "ACT:DQN:V5?", "RA 00000 ACT:DQN:V5 0"));
    const std::string clientId = std::string(RunningHost::FIRST_CORE_TYPE) + ":DEAAB00153";
    EXPECT_EQ("RA 00000 ACT:VOUT:LCKR \"" + clientId + "\"", serverController.Ask(serverUnit, "ACT:VOUT:LCKR?"));
    // The server's command is answered as accepted, yet the supply register stays 0 because the
    // client owns the outputs.
    serverController.ExpectAnswers(serverUnit, {{"DQN:V5 1", "RA 00000 DQN:V5 1"},
                                                {"~FPGA? 131136", "RA 00000 ~FPGA 131136,1,\"0x00000000\""}});
    // Mask 3, levels 2: 5 V off, 24 V on.
    clientController.ExpectAnswers(clientUnit, {{"DQN:~SEND 1,2,3,2", "RA 00000 DQN:~SEND 1,2,3,2"}});
    // In the command 24 V is bit 1 of mask and levels, while in the supply register it is bit 2.
    EXPECT_EQ("RA 00000 ACT:DQN:V24 1",
              AskUntil(serverController, serverProgram, serverUnit, "ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 1"));
    EXPECT_TRUE(serverProgram.WaitForErrorText("DQNVoltage, 24V switched on by remote command"));
    clientController.ExpectAnswers(clientUnit, {{"DQN:~DIS 1", "RA 00000 DQN:~DIS 1"}});
    EXPECT_TRUE(serverProgram.WaitForErrorText("DQNVoltage, 5V/24V switched off by remote disconnect"));
    EXPECT_EQ("RA 00000 ACT:DQN:V24 0",
              AskUntil(serverController, serverProgram, serverUnit, "ACT:DQN:V24?", "RA 00000 ACT:DQN:V24 0"));
    // With the locker empty again, the same command that had no effect during the connection now
    // switches the 5 V output on.
    serverController.ExpectAnswers(serverUnit, {{"ACT:VOUT:LCKR?", "RA 00000 ACT:VOUT:LCKR \"\""},
                                                {"DQN:V5 1", "RA 00000 DQN:V5 1"}});
    EXPECT_EQ("RA 00000 ACT:DQN:V5 1",
              AskUntil(serverController, serverProgram, serverUnit, "ACT:DQN:V5?", "RA 00000 ACT:DQN:V5 1"));
    // The trace is searched before the stop, and the exit status must show a normal exit with code
    // 0, not an end by a signal.
    for (RunningHost* host : {&client, &server})
    {
        EXPECT_EQ(std::string::npos, host->Program().ErrorOutput().find("PANIC"));
        const int exit = host->Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << host->Program().ErrorOutput();
    }
    StopHub(hub);
}
}  // namespace
