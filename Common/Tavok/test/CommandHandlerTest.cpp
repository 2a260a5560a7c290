#include "AsyncTraceLines.h"
#include "BlinkSig.h"
#include "CommandHandlerFixture.h"
#include "LanSyncSig.h"
#include "ControlCode.h"
#include "LocalSocket.h"
#include "RegSocketSig.h"
#include "ShellSig.h"
#include "TraceForced.h"
#include "UnregSocketSig.h"
#include "VersionInfo.h"

#include <regex>

namespace
{
constexpr uint16_t CONFIG_SOCKET = 0xF800;
constexpr uint16_t EVENT_SOCKET = 0xF801;
constexpr uint16_t OPEN_SOCKET = 0xF802;
const Bytes VERSION_ANSWER{17, 'T', 'A', 'V', 'O', 'K', ' ', 'B', '.', '0', '2', '.', '0', '0', 0};

TEST(CommandHandlerTextTest, NamesOfSourcesNodeTypesAndAttributes)
{
    EXPECT_STREQ("CAN", CommandHandler::sourceName(0));
    EXPECT_STREQ("LOC", CommandHandler::sourceName(4));
    EXPECT_STREQ("INVALID_SOURCE", CommandHandler::sourceName(5));
    EXPECT_STREQ("CONTROLLER", CommandHandler::nodeTypeName(2));
    EXPECT_STREQ("INVALID_NODE_TYPE", CommandHandler::nodeTypeName(3));
    EXPECT_EQ("analysis_partner|tavok_ident|network_manager|slave", CommandHandler::attributeText(0x0125));
    EXPECT_EQ("", CommandHandler::attributeText(0));
    EXPECT_EQ("com_units|hide_node", CommandHandler::attributeText(0x8402));  // 0x8000 has no name
    EXPECT_EQ(31, CommandHandler::socketBlock(0xF800));
    EXPECT_EQ(3, CommandHandler::socketBlock(0x1801));
    CommandHandler handler;
    EXPECT_EQ(-1, handler.transportPid(5));
    EXPECT_EQ(-1, handler.transportPid(0));  // none set yet
}

std::mutex statusLock;
std::vector<std::pair<std::string, std::string>> statusLines;

void RecordStatus(const char* tag, const std::string& line)
{
    std::lock_guard<std::mutex> guard(statusLock);
    statusLines.emplace_back(tag, line);
}

std::mutex forcedLock;
std::vector<std::string> forcedLines;

void RecordForced(const char*, int, const std::string& text)
{
    std::lock_guard<std::mutex> guard(forcedLock);
    forcedLines.push_back(text);
}

struct CommandHandlerRoutingTest : CommandHandlerFixture
{
    CommandHandlerRoutingTest()
    {
        AddController(0x1234, CommandHandler::SOURCE_LAN, 2, {CONFIG_SOCKET, EVENT_SOCKET, OPEN_SOCKET});
        AddController(0x2222, CommandHandler::SOURCE_SER, 0, {0xF803, 0xF804, 0xF805});
    }

    // A request on a socket of the controller on LAN node 2; answers the reply routed to the dispatcher.
    SignalHandle<TavokSig> Request(const Bytes& request, uint16_t socket = CONFIG_SOCKET)
    {
        const uint32_t sid = MakeSid(CommandHandler::SOURCE_LAN, 2, socket);
        Send(MakeUnit(request, sid));
        SignalHandle<TavokSig> consumed = Returned();
        EXPECT_TRUE(consumed && consumed->getKind() == TavokSig::KIND_DONE && consumed->getSid() == sid);
        SignalHandle<TavokSig> reply = dispatcher.TakeOne<TavokSig>();
        EXPECT_TRUE(reply && reply->getSid() == sid);
        return reply;
    }
};

TEST_F(CommandHandlerRoutingTest, RequestOnAControlSocketIsAnsweredOnTheSameSid)
{
    Start();
    SignalHandle<TavokSig> reply = Request({ControlCode::VERSION});
    ASSERT_TRUE(reply);
    EXPECT_EQ(VERSION_ANSWER, DataOf(*reply));
    EXPECT_EQ(VERSION_ANSWER.size() + 4, reply->getFrameLength());
}

// Behind a request, a LAN receiver's mark goes back through the dispatcher once the request is answered,
// behind the answer.
TEST_F(CommandHandlerRoutingTest, AReceiversMarkGoesBackBehindTheAnswers)
{
    Start();
    Send(MakeUnit({ControlCode::VERSION}, MakeSid(CommandHandler::SOURCE_LAN, 2, CONFIG_SOCKET)));
    auto* mark = new LanSyncSig();
    mark->setAddressee(Self());
    Send(mark);
    EXPECT_TRUE(Returned());
    SignalHandle<TavokSig> reply = dispatcher.TakeOne<TavokSig>();
    ASSERT_TRUE(reply);
    EXPECT_EQ(VERSION_ANSWER, DataOf(*reply));
    SignalHandle<LanSyncSig> back = dispatcher.TakeOne<LanSyncSig>();
    ASSERT_EQ(mark, back.get());
    EXPECT_EQ(Self(), back->getAddressee());
}

TEST_F(CommandHandlerRoutingTest, CodesWithoutHandlerAnswerError2WithTheRequest)
{
    AsyncTraceLines lines({"TavokCmdCtl"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    Start();
    for (uint8_t code : {0, 12, 13, 14, 15, 20, 21, 22, 25, 164, 168, 255})
    {
        SCOPED_TRACE(static_cast<int>(code));
        SignalHandle<TavokSig> reply = Request({code, 0x42});
        ASSERT_TRUE(reply);
        EXPECT_EQ((Bytes{ControlCode::ERROR, 0x00, 0x02, code, 0x42}), DataOf(*reply));
    }
    EXPECT_TRUE(WaitUntil([&] { return lines.Lines().size() >= 12; }));
    EXPECT_EQ("TavokCmdCtl, UNKNOWN_COMMAND, cid -1, command 0x0c", lines.Lines().at(1));
}

TEST_F(CommandHandlerRoutingTest, UnitWithoutCommandByteIsWrongFormat)
{
    Start();
    SignalHandle<TavokSig> reply = Request({});
    ASSERT_TRUE(reply);
    EXPECT_EQ((Bytes{ControlCode::ERROR, 0x00, 0x03}), DataOf(*reply));
}

TEST_F(CommandHandlerRoutingTest, ForwardFormIsAnsweredInAnswerFormWithTheControllerId)
{
    Start();
    const struct
    {
        const char* what;
        Bytes request;
        Bytes answer;
    } cases[] = {
        {"VERSION", {17, 0xAB, 0xCD}, {}},
        {"unknown code, the request's trailer kept", {12, 1, 2, 0xAB, 0xCD}, {14, 0x00, 0x02, 12, 1, 2, 0xAB, 0xCD}},
        {"controller id alone", {0xAB, 0xCD}, {14, 0x00, 0x03, 0xAB, 0xCD}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes answer = c.answer;
        if (answer.empty())
        {
            answer = VERSION_ANSWER;
            answer.insert(answer.end(), {0xAB, 0xCD});
        }
        Send(MakeUnit(c.request, MakeSid(CommandHandler::SOURCE_CAN, 5, TavokSig::SOCKET_CONTROL_FORWARD)));
        SignalHandle<TavokSig> reply = busTransport.TakeOne<TavokSig>();
        ASSERT_TRUE(reply);
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_CAN, 5, TavokSig::SOCKET_CONTROL_ROUTED), reply->getSid());
        EXPECT_EQ(answer, DataOf(*reply));
    }
    // Requests in forward form are not given back.
    EXPECT_FALSE(ReceiveSignal<TavokSig>(OSUtil::RECEIVE_NO_WAIT));
}

TEST_F(CommandHandlerRoutingTest, DisconnectIsNeverAnswered)
{
    Start();
    Send(MakeUnit({ControlCode::DISCONNECT}, MakeSid(CommandHandler::SOURCE_LAN, 2, CONFIG_SOCKET)));
    Send(MakeUnit({ControlCode::DISCONNECT, 0, 1},
                  MakeSid(CommandHandler::SOURCE_CAN, 5, TavokSig::SOCKET_CONTROL_FORWARD)));
    // A request behind them is the first one answered; the controller's sockets are unregistered before.
    const uint32_t sid = MakeSid(CommandHandler::SOURCE_LAN, 2, CONFIG_SOCKET);
    Send(MakeUnit({ControlCode::VERSION}, sid));
    SignalHandle<TavokSig> consumed = Returned();
    ASSERT_TRUE(consumed);
    EXPECT_EQ(TavokSig::KIND_DONE, consumed->getKind());
    ASSERT_TRUE(dispatcher.WaitForCount(4));
    std::vector<SignalHandle<>> sent = dispatcher.Take();
    ASSERT_EQ(4u, sent.size());
    const uint16_t sockets[] = {CONFIG_SOCKET, EVENT_SOCKET, OPEN_SOCKET};
    for (size_t index = 0; index < 3; ++index)
    {
        auto* unregistration = signalCast<UnregSocketSig>(sent[index].get());
        ASSERT_NE(nullptr, unregistration);
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_LAN, 2, sockets[index]), unregistration->getSid());
        EXPECT_EQ(1, unregistration->getReason());
    }
    auto* reply = signalCast<TavokSig>(sent[3].get());
    ASSERT_NE(nullptr, reply);
    EXPECT_EQ(sid, reply->getSid());
    EXPECT_EQ(VERSION_ANSWER, DataOf(*reply));
    EXPECT_EQ(0u, busTransport.Count());
}

TEST_F(CommandHandlerRoutingTest, AnswersFromNodesAreRelayedToTheAskingController)
{
    AsyncTraceLines lines({"TavokCmdCtl", "TavokCmdDsc", "TavokCmdOpn"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    Start();
    const uint32_t answerSid = MakeSid(CommandHandler::SOURCE_CAN, 7, TavokSig::SOCKET_CONTROL_ROUTED);
    const struct
    {
        const char* what;
        Bytes answer;
        uint16_t socket;
        const char* trace;
    } cases[] = {
        {"CU descriptor", {4, 'G', 0, 0x12, 0x34}, CONFIG_SOCKET, "TavokCmdDsc, CU_DESC response from node 7, cid 4660"},
        {"ERROR of an OPEN", {14, 0, 5, 9, 0x12, 0x34}, OPEN_SOCKET,
         "TavokCmdOpn, OPEN response from node 7, cid 4660, error 5"},
        {"ERROR of a CU descriptor", {14, 0, 6, 5, 0x12, 0x34}, CONFIG_SOCKET,
         "TavokCmdDsc, CU_DESC response from node 7, cid 4660, last cu"},
        {"ERROR of another request", {14, 0, 9, 3, 0x12, 0x34}, CONFIG_SOCKET,
         "TavokCmdCtl, ERROR response from node 7, cid 4660, command 0x03, error 9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        lines.Take();
        Send(MakeUnit(c.answer, answerSid));
        SignalHandle<TavokSig> relayed = dispatcher.TakeOne<TavokSig>();
        ASSERT_TRUE(relayed);
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_LAN, 2, c.socket), relayed->getSid());
        EXPECT_EQ(Bytes(c.answer.begin(), c.answer.end() - 2), DataOf(*relayed));
        EXPECT_EQ(0x1234, relayed->getCid());
        EXPECT_EQ(std::vector<std::string>{c.trace}, lines.Take());
    }
}

TEST_F(CommandHandlerRoutingTest, AnswersThatBelongToNoControllerAreDropped)
{
    AsyncTraceLines lines({"TavokCmdCtl"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    handler.getRegistry().findController(0x2222)->setDisconnected();
    Start();
    const uint32_t answerSid = MakeSid(CommandHandler::SOURCE_CAN, 7, TavokSig::SOCKET_CONTROL_ROUTED);
    Send(MakeUnit({4, 0x77, 0x77}, answerSid));
    Send(MakeUnit({4, 0x22, 0x22}, answerSid));
    Send(MakeUnit({ControlCode::CLOSE, 0x12, 0x34}, answerSid));
    Send(MakeUnit({1, 'G', 0, 'S', 0, 0xFF, 0xFF}, answerSid));
    Send(MakeUnit({4, 0x12}, answerSid));
    Send(MakeUnit({ControlCode::VERSION}, MakeSid(CommandHandler::SOURCE_LAN, 2, CONFIG_SOCKET)));
    SignalHandle<TavokSig> reply = dispatcher.TakeOne<TavokSig>();  // only the answer to the request
    ASSERT_TRUE(reply);
    EXPECT_EQ(VERSION_ANSWER, DataOf(*reply));
    EXPECT_TRUE(WaitUntil([&] { return lines.Lines().size() >= 4; }));
    EXPECT_EQ((std::vector<std::string>{"TavokCmdCtl, response with invalid CID, cid 30583",
                                        "TavokCmdCtl, response with invalid CID, cid 8738",
                                        "TavokCmdCtl, response with unexpected command, command 0x0a",
                                        "TavokCmdCtl, VERSION, cid -1"}),
              lines.Lines());
}

TEST_F(CommandHandlerRoutingTest, WrongSocketIsReportedToControllersOfControllerTransportsOnly)
{
    Start();
    TavokSig* fromSerial = MakeUnit({'A', 'B'}, MakeSid(CommandHandler::SOURCE_SER, 0, 0xF900),
                                    TavokSig::KIND_WRONG_SOCKET);
    fromSerial->setErr(controllerProcess.pid);
    Send(fromSerial);
    SignalHandle<TavokSig> event = dispatcher.TakeOne<TavokSig>();
    ASSERT_TRUE(event);
    EXPECT_EQ(MakeSid(CommandHandler::SOURCE_SER, 0, 0xF804), event->getSid());
    EXPECT_EQ((Bytes{ControlCode::EVENT, 0x00, 0x03, 0x00, 0x06, 0xF9, 0x00, 'A', 'B'}), DataOf(*event));

    const struct
    {
        const char* what;
        uint32_t sid;
        int32_t sender;
    } dropped[] = {
        {"from the bus", MakeSid(CommandHandler::SOURCE_CAN, 0, 0xF900), busProcess.pid},
        {"sent by a helper process", MakeSid(CommandHandler::SOURCE_LAN, 2, 0xF900), Self()},
        {"no controller on that connection", MakeSid(CommandHandler::SOURCE_LAN, 3, 0xF900), controllerProcess.pid},
    };
    for (const auto& c : dropped)
    {
        TavokSig* unit = MakeUnit({'X'}, c.sid, TavokSig::KIND_WRONG_SOCKET);
        unit->setErr(c.sender);
        Send(unit);
    }
    SignalHandle<TavokSig> reply = Request({ControlCode::VERSION});
    ASSERT_TRUE(reply);
    EXPECT_EQ(VERSION_ANSWER, DataOf(*reply));
}

TEST_F(CommandHandlerRoutingTest, TransmitErrorsAndDoneUnitsAreDeleted)
{
    AsyncTraceLines lines({"TavokCmdCtl"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    Start();
    TavokSig* failed = MakeUnit({1}, MakeSid(CommandHandler::SOURCE_LAN, 2, EVENT_SOCKET),
                                TavokSig::KIND_TRANSMIT_ERROR);
    failed->setCid(0x1234);
    failed->setErr(54);
    Send(failed);
    Send(MakeUnit({1}, MakeSid(CommandHandler::SOURCE_LAN, 2, EVENT_SOCKET), TavokSig::KIND_DONE));
    EXPECT_TRUE(WaitUntil([&] { return !lines.Lines().empty(); }));
    EXPECT_EQ(std::vector<std::string>{"TavokCmdCtl, control socket, TRANSMIT_ERROR, cid 4660, sid 0xf8010201, error 54"},
              lines.Lines());
    EXPECT_EQ(0u, dispatcher.Count());
}

TEST_F(CommandHandlerRoutingTest, ShellListsOfIdsModulesAndControllers)
{
    SetTraceForcedReceiver(&RecordForced);
    Start();
    EXPECT_EQ(0, CallShellFunction("TavokIds()"));
    EXPECT_EQ(0, CallShellFunction("TavokModules()"));
    for (int32_t kind : {ShellSig::CONTROLLERS, 7})
    {
        auto* request = new ShellSig();
        request->setRequest(kind);
        Send(request);
    }
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(forcedLock);
        return forcedLines.size() >= 4;
    }));
    SetTraceForcedReceiver(nullptr);
    std::lock_guard<std::mutex> guard(forcedLock);
    const std::string own = VersionInfo::GetType(-1) + ":" + VersionInfo::GetSerialNumber(-1);
    EXPECT_EQ((std::vector<std::string>{
                  "\n\n----- LIST OF IDS -----\n\n0 local id(s) used\n0 remote id(s) used\n",
                  "\n\n----- LIST OF MODULES -----\n\n" + own + ", node 0, attributes 0x0000\n",
                  "\n\n----- LIST OF CONTROLLERS -----\n"
                  "\nCid 4660, Source 1, Node 2, Sockets 3, Timeout 100, Ticks 0, Connected 1"
                  "\nCid 8738, Source 2, Node 0, Sockets 3, Timeout 100, Ticks 0, Connected 1\n",
                  "\n",
              }),
              forcedLines);
    forcedLines.clear();
}

TEST_F(CommandHandlerRoutingTest, StatusLinesCarryTagAndTime)
{
    CommandHandler::setStatusCallback(&RecordStatus);
    handler.reportStatus("COM4", "heartbeat, no controller");
    CommandHandler::setStatusCallback(nullptr);
    handler.reportStatus("COM4", "not reported");
    std::lock_guard<std::mutex> guard(statusLock);
    ASSERT_EQ(1u, statusLines.size());
    EXPECT_EQ("COM4", statusLines[0].first);
    EXPECT_TRUE(std::regex_match(statusLines[0].second,
                                 std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d  heartbeat, no controller)")))
        << statusLines[0].second;
    statusLines.clear();
}
} // namespace

namespace
{
TEST_F(CommandHandlerRoutingTest, SocketThatTheDispatcherRefusedIsNotStarted)
{
    AsyncTraceLines lines({"TavokCmdReg"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    Start();
    for (bool registered : {true, false})
    {
        auto* socket = new LocalSocket(1, 1, true);
        socket->setSids(MakeSid(1, 2, 0xF806), MakeSid(1, 2, 0xF806));
        auto* registration = new RegSocketSig();
        registration->setSocket(socket);
        registration->setRegistered(registered);
        Send(registration);
        if (registered)
        {
            EXPECT_TRUE(WaitUntil([&] { return !lines.Lines().empty(); }));
            delete socket;  // stands for the dispatcher's registry, which would own it
        }
    }
    // The refused one is the handler's again, which deletes it.
    EXPECT_TRUE(WaitUntil([&] { return lines.Lines().size() >= 2; }));
    EXPECT_EQ((std::vector<std::string>{"TavokCmdReg, registered socket, sid 0xf8060201",
                                        "WARNING: TavokCmdReg, socket not registered, sid 0xf8060201"}),
              lines.Lines());
}
} // namespace

namespace
{
TEST(CommandHandlerIdentifyTest, BlinksWhenTheLedHandlerExists)
{
    CommandHandler handler;
    handler.identifyModule();  // no "LEDHandler": nothing happens
    SignalCollector leds;
    ScopedProcess ledProcess(leds, "LEDHandler");
    handler.identifyModule();
    EXPECT_TRUE(leds.TakeOne<BlinkSig>());
}
} // namespace
