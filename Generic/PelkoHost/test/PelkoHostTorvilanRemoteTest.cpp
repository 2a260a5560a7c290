#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "TorvilanController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <unistd.h>

// The hosted solvent and valve module's remote service "Torvilan", used by the module's own debug client
// through the core's broker: a controller on port 9100 gives the client's commands on the core's IN unit,
// the client locks, uses and unlocks the module's parts one at a time, and its trace shows every answer
// and event of the service.
namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";
const std::string CLIENT = "TorvilanDebugClient::sigHandler(";
const std::string RECEIVES_COMMAND = CLIENT + "RemoteTorvilanCommandSig) receives command ";
const std::string RECEIVES_EVENT = CLIENT + "RemoteTorvilanEventSig) receives event ";

struct CubeWithClient : RunningSlaveHost
{
    explicit CubeWithClient(const char* name) : RunningSlaveHost(name, 215, SLAVE_TYPE), program(host.Program())
    {
        if (!ready)
            return;
        module = std::make_unique<TorvilanController>(host);
        ready = module->Opened();
    }
    ~CubeWithClient() { StopHub(hub); }

    // The trace of the client and of the service's first level on the console.
    bool TraceRemote(const std::string& block)
    {
        for (const std::string& line :
             {"bshell " + block, std::string("ton"), std::string("set TorvilanDebugClient stream"),
              std::string("set TorvilanRemoteService stream")})
            program.Type(line);
        return TraceSettingsInForce(program, "TorvilanRemoteService");
    }
    // The command is acknowledged and the client then traces the line.
    bool SendAndTrace(const std::string& command, const std::string& traced)
    {
        const size_t from = program.ErrorOutput().size();
        const std::string answer = Ask(command);
        EXPECT_EQ("RA 00000 " + command, answer);
        if (answer != "RA 00000 " + command)
            return false;
        const bool seen = program.WaitForErrorTextAfter(traced, from);
        EXPECT_TRUE(seen) << traced << "\n" << program.ErrorOutput().substr(from);
        return seen;
    }
    std::string Ask(const std::string& line) { return module->Ask(line); }
    std::string AskUntil(const std::string& line, const std::string& wanted)
    {
        return module->AskUntil(program, line, wanted);
    }

    ChildProcess& program;
    std::unique_ptr<TorvilanController> module;
};

TEST(PelkoHostTorvilanRemoteTest, TheDebugClientLocksUsesAndUnlocksEachPartThroughTheModulesOwnService)
{
    CubeWithClient cube("PelkoHostTorvilanRemote");
    ASSERT_TRUE(cube.ready) << cube.program.ErrorOutput();
    ASSERT_TRUE(cube.TraceRemote("6")) << cube.program.ErrorOutput();
    // The valves and the selection valve have started.
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 1", cube.AskUntil("ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 1"));
    EXPECT_EQ("RA 00000 ACT:SSVB 0", cube.AskUntil("ACT:SSVB?", "RA 00000 ACT:SSVB 0"));

    // Nothing to send on before a connection.
    EXPECT_EQ("RE 00000 TORV:~SEND 2,0", cube.Ask("TORV:~SEND 2,0"));
    const size_t connected = cube.program.ErrorOutput().size();
    const std::string module = std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL;
    ASSERT_TRUE(cube.SendAndTrace("TORV:~CON \"" + module + "\"", "accepts connection, RSID is"))
        << cube.program.ErrorOutput().substr(connected);
    // The new partner heard of every part, the leak and the fan before the acceptance.
    const std::string since = cube.program.ErrorOutput().substr(connected);
    const size_t accepted = since.find("accepts connection");
    size_t last = 0;
    for (const std::string event :
         {"EV_CONFIG from hardware SSV", "EV_CONFIG from hardware PMP", "EV_CONFIG from hardware VLV_1",
          "EV_CONFIG from hardware VLV_2", "EV_LEAK  OK", "EV_FAN_FAILED  OK"})
    {
        const size_t at = since.find(RECEIVES_EVENT + event, last);
        ASSERT_NE(std::string::npos, at) << event << "\n" << since;
        EXPECT_LT(at, accepted) << event;
        last = at;
    }
    EXPECT_NE(std::string::npos,
              since.find("TorvilanRemoteService::sigHandler(RequestConnectSig) receives connection from"));
    // The second level of the service's trace is off.
    EXPECT_EQ(std::string::npos, since.find("TorvilanRemoteService informs RSID"));
    EXPECT_EQ("RE 00000 TORV:~CON \"" + module + "\"", cube.Ask("TORV:~CON \"" + module + "\""));

    // What the client makes of its arguments: the command it sends in its text form, or a refusal.
    const struct
    {
        const char* line;
        const char* sent;  // null: not acknowledged, nothing sent
    } sends[] = {
        {"TORV:~SEND 3,3,5", "SWITCH for hardware VLV_2 with reply OK position 5"},
        {"TORV:~SEND 1,3,5", nullptr},
        {"TORV:~SEND 1,4,200,50", "PURGE_VOL for hardware PMP with reply OK volume 200 time 200 flow 50"},
        {"TORV:~SEND 1,5,30,500", "PURGE_TIME for hardware PMP with reply OK volume 30 time 30 flow 500"},
        {"TORV:~SEND 0,2", nullptr},
        {"TORV:~SEND 0,2,1", "INIT for hardware SSV with reply OK parameters "},
        {"TORV:~SEND 2,2", "INIT for hardware VLV_1 with reply OK position 0"},
        {"TORV:~SEND 0,3,1", nullptr},
        {"TORV:~SEND 2,3", nullptr},
        {"TORV:~SEND 2,6,1", nullptr},
        {"TORV:~SEND 3,7", "OFF for hardware VLV_2 with reply OK"},
    };
    for (const auto& send : sends)
    {
        const std::string line = send.line;
        if (send.sent == nullptr)
        {
            EXPECT_EQ("RE 00000 " + line, cube.Ask(line));
            continue;
        }
        EXPECT_TRUE(
            cube.SendAndTrace(line, CLIENT + "TotabSignal) sends RemoteTorvilanCommandSig command " + send.sent));
    }
    // None of these holds a lock: the service refuses them all.
    EXPECT_TRUE(cube.program.WaitForErrorText(RECEIVES_COMMAND + "OFF for hardware VLV_2 with reply ERR_NOT_LOCKED"));

    // Valve 1: lock, switch, unlock. Meanwhile the host's own position only keeps the books.
    ASSERT_TRUE(cube.SendAndTrace("TORV:~SEND 2,0", RECEIVES_COMMAND + "LOCK for hardware VLV_1 with reply OK"));
    EXPECT_EQ("RA 00000 ACT:VLV1:LCKR \"" + module + "\"", cube.Ask("ACT:VLV1:LCKR?"));
    EXPECT_TRUE(cube.SendAndTrace(
        "TORV:~SEND 2,3,7", RECEIVES_COMMAND + "SWITCH for hardware VLV_1 with reply ERR_INVALID_DATA position 7"));
    EXPECT_TRUE(
        cube.SendAndTrace("TORV:~SEND 2,3,3", RECEIVES_COMMAND + "SWITCH for hardware VLV_1 with reply OK position 3"));
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 3", cube.Ask("ACT:VLV1:POS?"));
    EXPECT_EQ("RA 00000 VLV1:POS 2", cube.Ask("VLV1:POS 2"));
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 3", cube.Ask("ACT:VLV1:POS?"));
    EXPECT_TRUE(cube.SendAndTrace("TORV:~SEND 2,1", RECEIVES_COMMAND + "UNLOCK for hardware VLV_1 with reply OK"));
    // Back with the host, the valve initialises again and goes to the host's position.
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 2", cube.AskUntil("ACT:VLV1:POS?", "RA 00000 ACT:VLV1:POS 2"));
    EXPECT_EQ("RA 00000 ACT:VLV1:LCKR \"\"", cube.Ask("ACT:VLV1:LCKR?"));

    // The selection valve: lock, switch, unlock; its own start-up runs again afterwards. The module needs
    // it meanwhile: the event controller keeps the NEED parameter.
    ASSERT_TRUE(cube.SendAndTrace("TORV:~SEND 0,0", RECEIVES_COMMAND + "LOCK for hardware SSV with reply OK"));
    EXPECT_EQ("RA 00000 NEED:SSV 1", cube.Ask("NEED:SSV 1"));
    EXPECT_EQ("RA 00000 NEED:SSV 1", cube.AskUntil("NEED:SSV?", "RA 00000 NEED:SSV 1"));
    EXPECT_NE("", cube.module->NextEvent("ES 23006"));
    EXPECT_TRUE(cube.SendAndTrace("TORV:~SEND 0,3,1,1", RECEIVES_COMMAND + "SWITCH for hardware SSV with reply OK"));
    EXPECT_EQ("RA 00000 ACT:SSVB 1", cube.AskUntil("ACT:SSVB?", "RA 00000 ACT:SSVB 1"));
    EXPECT_TRUE(cube.SendAndTrace("TORV:~SEND 0,1", RECEIVES_COMMAND + "UNLOCK for hardware SSV with reply OK"));
    EXPECT_EQ("RA 00000 ACT:SSVB 0", cube.AskUntil("ACT:SSVB?", "RA 00000 ACT:SSVB 0"));
    EXPECT_NE("", cube.module->NextEvent("ES 23007"));
    EXPECT_EQ("RA 00000 NEED:SSV 0", cube.Ask("NEED:SSV 0"));

    // The purge pump: lock, purge (flows in steps of 500 only), unlock.
    ASSERT_TRUE(cube.SendAndTrace("TORV:~SEND 1,0", RECEIVES_COMMAND + "LOCK for hardware PMP with reply OK"));
    EXPECT_EQ("0", cube.module->NextEvent("ES 23024"));
    EXPECT_TRUE(cube.SendAndTrace(
        "TORV:~SEND 1,4,200,50",
        RECEIVES_COMMAND + "PURGE_VOL for hardware PMP with reply ERR_INVALID_DATA volume 200 time 200 flow 50"));
    // The reply carries the pumped steps over 500 (one full stroke of 8000 steps), no time and the flow.
    EXPECT_TRUE(
        cube.SendAndTrace("TORV:~SEND 1,4,500,4000",
                          RECEIVES_COMMAND + "PURGE_VOL for hardware PMP with reply OK volume 16 time 0 flow 4000"));
    EXPECT_TRUE(cube.SendAndTrace("TORV:~SEND 1,1", RECEIVES_COMMAND + "UNLOCK for hardware PMP with reply OK"));
    EXPECT_EQ("0", cube.module->NextEvent("ES 23020"));

    // The controller reserves the selection valve while the partner holds it: the lock is taken away.
    ASSERT_TRUE(cube.SendAndTrace("TORV:~SEND 0,0", RECEIVES_COMMAND + "LOCK for hardware SSV with reply OK"));
    const size_t reserved = cube.program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 SSV:RLOC 1", cube.Ask("SSV:RLOC 1"));
    EXPECT_TRUE(cube.program.WaitForErrorTextAfter("TorvilanRemoteService::sigHandler(RemoteTorvilanCommandSig) "
                                                   "receives internal UNLOCK from hardware SSV for RSID 0",
                                                   reserved));
    EXPECT_EQ("RA 00000 SSV:RLOC 1", cube.AskUntil("SSV:RLOC?", "RA 00000 SSV:RLOC 1"));
    EXPECT_NE("", cube.module->NextEvent("ES 23101"));
    EXPECT_TRUE(cube.SendAndTrace("TORV:~SEND 0,3,0,0",
                                  RECEIVES_COMMAND + "SWITCH for hardware SSV with reply ERR_NOT_LOCKED"));
    EXPECT_EQ("RA 00000 SSV:RLOC 0", cube.Ask("SSV:RLOC 0"));
    EXPECT_EQ("RA 00000 SSV:RLOC 0", cube.AskUntil("SSV:RLOC?", "RA 00000 SSV:RLOC 0"));
    EXPECT_NE("", cube.module->NextEvent("ES 23100"));

    // An overcurrent report of the selection valve needs no connection; a clear is never answered.
    EXPECT_TRUE(cube.SendAndTrace("TORV:~OCUR 1", "sends overcurrent to SSV #1"));
    EXPECT_EQ("RA 00000 TORV:~SEND 3,8", cube.Ask("TORV:~SEND 3,8"));
    EXPECT_EQ("RE 00000 TORV:~SEND 1,3,5", cube.Ask("TORV:~SEND 1,3,5"));
    EXPECT_EQ("RE 00000 TORV:~SEND 0,2", cube.Ask("TORV:~SEND 0,2"));
    EXPECT_TRUE(cube.SendAndTrace("TORV:~DIS",
                                  "TorvilanRemoteService::sigHandler(DisconnectSig) receives disconnect from RSID"));
    EXPECT_EQ("RE 00000 TORV:~DIS", cube.Ask("TORV:~DIS"));
    EXPECT_EQ(std::string::npos, cube.program.ErrorOutput().find("PANIC")) << cube.program.ErrorOutput();
}
// Two programs on one hub, each with a hosted module: the first one's debug client locks the second one's
// rotary valve over the bus, switches it and leaves without unlocking it, which gives the valve back.
TEST(PelkoHostTorvilanRemoteTest, AModuleOfAnotherProgramLocksAndSwitchesTheValveOverTheBusAndLeaves)
{
    const std::string pipe = "PelkoHostTorvilanBus-" + std::to_string(::getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder clientRoot("PelkoHostTorvilanBusClient");
    TestFolder serverRoot("PelkoHostTorvilanBusServer");
    const std::string clientModule = std::string(SLAVE_TYPE) + ":DEAAB00216";
    const std::string serverModule = std::string(SLAVE_TYPE) + ":DEAAB00217";
    RunningHost client(clientRoot, 216, {"/PIPE", pipe, "/SLAVE", clientModule}, "DEAAB00216");
    RunningHost server(serverRoot, 217, {"/PIPE", pipe, "/SLAVE", serverModule}, "DEAAB00217");
    for (RunningHost* host : {&client, &server})
        ASSERT_TRUE(host->Ready() &&
                    host->Program().WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, host->Serial())))
            << host->Program().ErrorOutput();
    ChildProcess& program = client.Program();
    for (const char* line : {"bshell 6", "ton", "set TorvilanDebugClient stream"})
        program.Type(line);
    ASSERT_TRUE(TraceSettingsInForce(program, "TorvilanDebugClient"));
    // The server's service with its second level: what it tells each partner.
    for (const char* line : {"bshell 6", "ton", "set TorvilanRemoteService stream level 2"})
        server.Program().Type(line);
    ASSERT_TRUE(TraceSettingsInForce(server.Program(), "TorvilanRemoteService"));
    HostController clientController(client);
    HostController serverController(server);
    const uint16_t clientUnit = clientController.OpenOnceKnown(SLAVE_TYPE, "IN");
    const uint16_t serverUnit = serverController.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, clientUnit);
    ASSERT_NE(HostController::REFUSED, serverUnit);
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 1", AskUntil(serverController, server.Program(), serverUnit, "ACT:VLV1:POS?",
                                                  "RA 00000 ACT:VLV1:POS 1", 30000));

    // The client's broker may not know the other module yet: it refuses until it does.
    const std::string connect = "TORV:~CON \"" + serverModule + "\"";
    bool accepted = false;
    for (int attempt = 0; attempt < 30 && !accepted; ++attempt)
    {
        const size_t from = program.ErrorOutput().size();
        EXPECT_EQ("RA 00000 " + connect, clientController.Ask(clientUnit, connect));
        EXPECT_TRUE(program.WaitForErrorTextAfter(" connection", from));
        accepted = program.ErrorOutput().find("accepts connection, RSID is", from) != std::string::npos;
        if (!accepted)
            program.WaitForErrorText("\x01", 500);
    }
    ASSERT_TRUE(accepted) << program.ErrorOutput();
    EXPECT_TRUE(program.WaitForErrorText(RECEIVES_EVENT + "EV_FAN_FAILED  OK")) << program.ErrorOutput();
    EXPECT_TRUE(server.Program().WaitForErrorText(" of new present state of hardware VLV_2"))
        << server.Program().ErrorOutput();

    size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 TORV:~SEND 2,0", clientController.Ask(clientUnit, "TORV:~SEND 2,0"));
    EXPECT_TRUE(program.WaitForErrorTextAfter(RECEIVES_COMMAND + "LOCK for hardware VLV_1 with reply OK", from))
        << program.ErrorOutput().substr(from);
    EXPECT_EQ("RA 00000 ACT:VLV1:LCKR \"" + clientModule + "\"", serverController.Ask(serverUnit, "ACT:VLV1:LCKR?"));
    from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 TORV:~SEND 2,3,4", clientController.Ask(clientUnit, "TORV:~SEND 2,3,4"));
    EXPECT_TRUE(
        program.WaitForErrorTextAfter(RECEIVES_COMMAND + "SWITCH for hardware VLV_1 with reply OK position 4", from))
        << program.ErrorOutput().substr(from);
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 4", serverController.Ask(serverUnit, "ACT:VLV1:POS?"));

    // The partner leaves holding the valve: the service unlocks it, and the valve is the host's again.
    EXPECT_EQ("RA 00000 TORV:~DIS", clientController.Ask(clientUnit, "TORV:~DIS"));
    EXPECT_EQ("RA 00000 ACT:VLV1:LCKR \"\"", AskUntil(serverController, server.Program(), serverUnit, "ACT:VLV1:LCKR?",
                                                      "RA 00000 ACT:VLV1:LCKR \"\"", 30000));
    EXPECT_EQ("RA 00000 ACT:VLV1:POS 1", AskUntil(serverController, server.Program(), serverUnit, "ACT:VLV1:POS?",
                                                  "RA 00000 ACT:VLV1:POS 1", 30000));
    for (RunningHost* host : {&client, &server})
    {
        EXPECT_EQ(std::string::npos, host->Program().ErrorOutput().find("PANIC"));
        EXPECT_EQ(0, host->Stop()) << host->Program().ErrorOutput();
    }
    StopHub(hub);
}
}  // namespace
