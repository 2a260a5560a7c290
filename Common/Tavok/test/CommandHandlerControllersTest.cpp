#include "AsyncTraceLines.h"
#include "IndicatorRecorder.h"
#include "ManualTimers.h"
#include "StatusLines.h"
#include "CommandHandlerFixture.h"
#include "ControlCode.h"
#include "CuKindRecord.h"
#include "NetworkSig.h"
#include "RedcardSig.h"
#include "RegCuSig.h"
#include "RegSocketSig.h"
#include "ShellSig.h"
#include "TavokEventRegSig.h"
#include "TavokEventSig.h"
#include "TavokSocket.h"
#include "TimeOverSignal.h"
#include "TimerHook.h"
#include "TraceForced.h"
#include "UnregCuSig.h"
#include "UnregSocketSig.h"
#include "VersionInfo.h"
#include "OSUtilHost.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::mutex forcedLock;
std::vector<std::string> forcedLines;

void RecordForced(const char*, int, const std::string& text)
{
    std::lock_guard<std::mutex> guard(forcedLock);
    forcedLines.push_back(text);
}

// The module's name of a control socket.
std::string ControlSocketName(const char* kind)
{
    return VersionInfo::GetType(-1) + ":" + VersionInfo::GetSerialNumber(-1) + ":" + kind;
}

struct CommandHandlerControllersTest : CommandHandlerFixture
{
    CommandHandlerControllersTest()
    {
        CommandHandler::setStatusCallback(&RecordStatus);
        TakeStatus();
        handler.setActive(true);
    }
    ~CommandHandlerControllersTest() override
    {
        CommandHandler::setStatusCallback(nullptr);
        // The sockets that the fake dispatcher holds or was given belong to nobody else.
        for (SignalHandle<>& signal : dispatcher.Take())
        {
            if (auto* registration = signalCast<RegSocketSig>(signal.get()))
                delete registration->getSocket();
        }
        for (auto& [sid, socket] : registered)
            delete socket;
    }

    // The dispatcher's part in an unregistration: the socket of the id leaves the registry and goes
    // back to the handler with the signal.
    void ReturnUnregistration(SignalHandle<>& signal)
    {
        auto* unregistration = signalCast<UnregSocketSig>(signal.get());
        ASSERT_NE(nullptr, unregistration);
        auto found = registered.find(unregistration->getSid());
        if (found != registered.end())
        {
            unregistration->setSocket(found->second);
            registered.erase(found);
        }
        OSUtil::Send(signal.release(), handlerProcess.pid);
    }

    static RedcardSig* Redcard(uint8_t source, uint8_t node)
    {
        auto* redcard = new RedcardSig();
        redcard->setSource(source);
        redcard->setNode(node);
        return redcard;
    }

    // A connection request that is granted: the registrations of the three control sockets are returned
    // registered (the handler starts the sockets) and the connection answer is taken; answers the
    // controller's id.
    int32_t Connect(uint8_t source, uint8_t node, std::vector<uint16_t>* numbers = nullptr)
    {
        Send(Redcard(source, node));
        EXPECT_TRUE(dispatcher.WaitForCount(3));
        int32_t cid = -1;
        for (SignalHandle<>& signal : dispatcher.Take())
        {
            auto* registration = signalCast<RegSocketSig>(signal.get());
            EXPECT_NE(nullptr, registration);
            if (registration == nullptr)
                continue;
            cid = registration->getSocket()->getCid();
            if (numbers != nullptr)
                numbers->push_back(static_cast<uint16_t>(registration->getSocket()->getExtSid() >> 16));
            registered[registration->getSocket()->getExtSid()] = registration->getSocket();
            registration->setRegistered(true);
            OSUtil::Send(signal.release(), handlerProcess.pid);
        }
        if (source == CommandHandler::SOURCE_CAN)
        {
            EXPECT_TRUE(busTransport.TakeOne<TavokSig>());
        }
        else if (source != CommandHandler::SOURCE_LOC)
        {
            EXPECT_TRUE(controllerTransport.TakeOne<TavokSig>());
        }
        return cid;
    }

    void Tick(IntervalTimer* timer) { Send(new TimeOverSignal(0, timer, 1000, 0)); }
    // The handler sets it on its own thread.
    IntervalTimer* HeartbeatTimer()
    {
        std::vector<ManualTimers::Timer> set;
        EXPECT_TRUE(WaitUntil([&] { return !(set = timers.Timers()).empty(); }));
        EXPECT_EQ(1u, set.size());
        return set.empty() ? nullptr : set.front().handle;
    }

    // A request of the controller cid on its config socket; its reply, none when there is none.
    Bytes Request(int32_t cid, uint8_t source, uint8_t node, const Bytes& request)
    {
        TavokSig* unit = MakeUnit(request, MakeSid(source, node, 0xF800));
        unit->setCid(cid);
        Send(unit);
        EXPECT_TRUE(Returned());
        std::vector<SignalHandle<>> sent = DispatcherAfterSync(source, node);
        EXPECT_LE(sent.size(), 1u);
        auto* reply = sent.empty() ? nullptr : signalCast<TavokSig>(sent[0].get());
        return reply != nullptr ? DataOf(*reply) : Bytes{};
    }

    // The units among them.
    std::vector<SignalHandle<TavokSig>> UnitsOfControllerTransport()
    {
        std::vector<SignalHandle<TavokSig>> units;
        for (SignalHandle<>& signal : TakeFrom(controllerTransport, controllerProcess.pid))
        {
            if (signalCast<TavokSig>(signal.get()) != nullptr)
                units.emplace_back(signalCast<TavokSig>(signal.release()));
        }
        return units;
    }

    ManualTimers timers;
    // The fake dispatcher's registry: the sockets returned to the handler as registered.
    std::map<uint32_t, TavokSocket*> registered;
};

TEST_F(CommandHandlerControllersTest, RedcardGivesTheControlSocketsAndTheConnectionAnswer)
{
    AsyncTraceLines lines({"TavokCmdCon", "TavokCmdTmr"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    SignalCollector subscriber;
    ScopedProcess subscriberProcess(subscriber, "FakeSubscriber");
    for (int twice = 0; twice < 2; ++twice)
    {
        auto* subscription = new TavokEventRegSig();
        subscription->setPid(subscriberProcess.pid);
        Send(subscription);
    }
    Start();
    Send(Redcard(CommandHandler::SOURCE_LAN, 2));
    ASSERT_TRUE(dispatcher.WaitForCount(3));
    std::vector<SignalHandle<>> registrations = dispatcher.Take();
    ASSERT_EQ(3u, registrations.size());
    const char* const names[] = {"TAVOK_CF", "TAVOK_EV", "TAVOK_OP"};
    int32_t cid = -1;
    for (size_t index = 0; index < 3; ++index)
    {
        SCOPED_TRACE(names[index]);
        auto* registration = signalCast<RegSocketSig>(registrations[index].get());
        ASSERT_NE(nullptr, registration);
        TavokSocket* socket = registration->getSocket();
        EXPECT_EQ(ControlSocketName(names[index]), socket->getName());
        EXPECT_TRUE(socket->isControlSocket());
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_LAN, 2, static_cast<uint16_t>(0xF800 + index)), socket->getExtSid());
        EXPECT_EQ(socket->getExtSid(), socket->getIntSid());
        EXPECT_EQ(controllerProcess.pid, socket->getExtPid());
        EXPECT_EQ(handlerProcess.pid, socket->getIntPid());
        // The controller sends on the config and open sockets only.
        EXPECT_EQ(index == 1 ? -1 : 0, socket->externalQueueLength());
        cid = socket->getCid();
        delete socket;
    }
    SignalHandle<TavokSig> answer = controllerTransport.TakeOne<TavokSig>();
    ASSERT_TRUE(answer);
    EXPECT_EQ(MakeSid(CommandHandler::SOURCE_LAN, 2, 0xFFFF), answer->getSid());
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xF8, 0x00, 0xF8, 0x01, 0xF8, 0x02}), DataOf(*answer));

    ASSERT_TRUE(subscriber.WaitForCount(1));
    std::vector<SignalHandle<>> events = subscriber.Take();
    ASSERT_EQ(1u, events.size());
    auto* event = signalCast<TavokEventSig>(events[0].get());
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(TavokEventSig::CONNECTED, event->getKind());
    EXPECT_EQ(cid, event->getCid());

    const std::string cidText = std::to_string(cid);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"COM0", "connected, cid " + cidText + ", source LAN, node 2"}}),
              TakeStatus());
    std::vector<ManualTimers::Timer> set = timers.Timers();
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(1000u, set[0].timeMs);
    EXPECT_EQ(-1, set[0].repetition);
    const std::vector<std::string> traced = lines.Lines();
    EXPECT_NE(traced.end(), std::find(traced.begin(), traced.end(),
                                      "TavokCmdCon, REDCARD, cid " + cidText +
                                          ", source LAN, node 2, config socket 0xf800, event socket 0xf801, "
                                          "open socket 0xf802"));
}

TEST_F(CommandHandlerControllersTest, RedcardBeforeActivationIsRejected)
{
    AsyncTraceLines lines({"TavokCmdCon"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    handler.setActive(false);
    Start();
    Send(Redcard(CommandHandler::SOURCE_LAN, 3));
    EXPECT_TRUE(DispatcherAfterSync(CommandHandler::SOURCE_LAN, 3).empty());
    EXPECT_EQ(0u, controllerTransport.Count());
    EXPECT_TRUE(timers.Timers().empty());
    EXPECT_EQ(std::vector<std::string>{"TavokCmdCon, connection request rejected, source LAN, node 3"}, lines.Lines());
}

TEST_F(CommandHandlerControllersTest, ASecondRedcardReplacesTheController)
{
    AsyncTraceLines lines({"TavokCmdCon", "TavokCmdTmr"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    Start();
    std::vector<uint16_t> oldNumbers;
    const int32_t oldCid = Connect(CommandHandler::SOURCE_LAN, 2, &oldNumbers);
    TakeStatus();
    std::vector<uint16_t> newNumbers;
    Send(Redcard(CommandHandler::SOURCE_LAN, 2));
    // The old sockets are unregistered, then the new ones registered.
    ASSERT_TRUE(dispatcher.WaitForCount(6));
    std::vector<SignalHandle<>> sent = dispatcher.Take();
    std::vector<SignalHandle<>> unregistrations;
    for (size_t index = 0; index < 3; ++index)
    {
        auto* unregistration = signalCast<UnregSocketSig>(sent[index].get());
        ASSERT_NE(nullptr, unregistration);
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_LAN, 2, oldNumbers[index]), unregistration->getSid());
        EXPECT_EQ(1, unregistration->getReason());
        unregistrations.push_back(std::move(sent[index]));
    }
    int32_t newCid = -1;
    for (size_t index = 3; index < 6; ++index)
    {
        auto* registration = signalCast<RegSocketSig>(sent[index].get());
        ASSERT_NE(nullptr, registration);
        newCid = registration->getSocket()->getCid();
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_LAN, 2, static_cast<uint16_t>(0xF803 + index - 3)),
                  registration->getSocket()->getExtSid());
        delete registration->getSocket();
    }
    EXPECT_NE(oldCid, newCid);
    ASSERT_TRUE(controllerTransport.TakeOne<TavokSig>());
    const std::string oldText = std::to_string(oldCid);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"COM0", "disconnected, cid " + oldText + ", redcard"},
        {"COM2", "closed CU, local, cid " + oldText + ", sid 0xf8000201"},
        {"COM2", "closed CU, local, cid " + oldText + ", sid 0xf8010201"},
        {"COM2", "closed CU, local, cid " + oldText + ", sid 0xf8020201"},
        {"COM0", "connected, cid " + std::to_string(newCid) + ", source LAN, node 2"},
    };
    EXPECT_EQ(expected, TakeStatus());

    // The dispatcher gives the old sockets back: the old controller goes, the heartbeat timer stays for
    // the new one.
    for (SignalHandle<>& unregistration : unregistrations)
        ReturnUnregistration(unregistration);
    EXPECT_TRUE(DispatcherAfterSync(CommandHandler::SOURCE_LAN, 2).empty());
    const std::vector<std::string> traced = lines.Lines();
    EXPECT_NE(traced.end(), std::find(traced.begin(), traced.end(), "TavokCmdCon, removed controller, cid " + oldText));
    EXPECT_FALSE(timers.Timers()[0].killed);
}
TEST_F(CommandHandlerControllersTest, AQuietControllerGetsAHeartbeatEveryOtherTick)
{
    Start();
    const int32_t cid = Connect(CommandHandler::SOURCE_LAN, 2);
    IntervalTimer* timer = HeartbeatTimer();
    ControllerRecord* controller = handler.getRegistry().findController(cid);
    ASSERT_NE(nullptr, controller);
    // A unit to the controller done after the third tick postpones the heartbeat of the fourth.
    const struct
    {
        bool unitDone;
        size_t heartbeats;
    } ticks[] = {{false, 0}, {false, 1}, {true, 0}, {false, 0}, {false, 1}, {false, 0}, {false, 1}};
    for (size_t tick = 0; tick < std::size(ticks); ++tick)
    {
        SCOPED_TRACE(tick);
        Tick(timer);
        DispatcherAfterSync(CommandHandler::SOURCE_LAN, 2);
        std::vector<SignalHandle<TavokSig>> frames = UnitsOfControllerTransport();
        ASSERT_EQ(ticks[tick].heartbeats, frames.size());
        if (!frames.empty())
        {
            EXPECT_EQ(MakeSid(CommandHandler::SOURCE_LAN, 2, 0xFFFF), frames[0]->getSid());
            EXPECT_EQ((Bytes{0xF8, 0x00, 0x00}), DataOf(*frames[0]));
        }
        if (ticks[tick].unitDone)
            controller->heartbeatDue() = 0;
    }
    EXPECT_EQ(7, controller->ticks().load());
}

TEST_F(CommandHandlerControllersTest, ASilentControllerIsDroppedAfterItsTimeOut)
{
    const struct
    {
        uint8_t source;
        bool toldToTransport;
    } cases[] = {{CommandHandler::SOURCE_LAN, true},
                 {CommandHandler::SOURCE_SER, true},
                 {CommandHandler::SOURCE_DAV, false},
                 {CommandHandler::SOURCE_CAN, false}};
    Start();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(unsigned{c.source});
        AsyncTraceLines lines({"TavokCmdCtl", "TavokCmdTmr"}, TraceScope::ASYNC | TraceScope::LEVEL1);
        const int32_t cid = Connect(c.source, 4);
        IntervalTimer* timer = timers.Timers().back().handle;
        EXPECT_EQ((Bytes{ControlCode::HEARTBEAT, 0x00, 0x02}), Request(cid, c.source, 4, {ControlCode::HEARTBEAT, 0x00, 0x02}));
        TakeStatus();
        for (int tick = 0; tick < 2; ++tick)
        {
            Tick(timer);
            EXPECT_TRUE(DispatcherAfterSync(c.source, 4).empty());
        }
        Tick(timer);
        std::vector<SignalHandle<>> unregistrations = DispatcherAfterSync(c.source, 4);
        EXPECT_EQ(3u, unregistrations.size());
        EXPECT_EQ("disconnected, cid " + std::to_string(cid) + ", timeout", TakeStatus().at(0).second);
        size_t drops = 0;
        const bool onBus = c.source == CommandHandler::SOURCE_CAN;
        for (SignalHandle<>& signal : TakeFrom(onBus ? busTransport : controllerTransport,
                                               onBus ? busProcess.pid : controllerProcess.pid))
        {
            auto* drop = signalCast<NetworkSig>(signal.get());
            if (drop == nullptr)
                continue;
            ++drops;
            EXPECT_EQ(NetworkSig::DROP, drop->getEvent());
            EXPECT_EQ(NetworkSig::CONTROLLER, drop->getNodeType());
            EXPECT_EQ(c.source, drop->getSource());
            EXPECT_EQ(4, drop->getNode());
        }
        EXPECT_EQ(c.toldToTransport ? 1u : 0u, drops);
        // Once its sockets are back, the controller is gone and with the last one the heartbeat timer.
        for (SignalHandle<>& unregistration : unregistrations)
            ReturnUnregistration(unregistration);
        DispatcherAfterSync(c.source, 4);
        EXPECT_EQ(nullptr, handler.getRegistry().findController(cid));
        EXPECT_TRUE(timers.Timers().back().killed);
        const std::vector<std::string> traced = lines.Lines();
        EXPECT_NE(traced.end(), std::find(traced.begin(), traced.end(), "TavokCmdCtl, controller timed out after 2 seconds"));
    }
}

TEST_F(CommandHandlerControllersTest, HeartbeatRequestsReadAndSetTheTimeOut)
{
    Start();
    const int32_t cid = Connect(CommandHandler::SOURCE_LAN, 2);
    const struct
    {
        Bytes request;
        Bytes reply;
    } cases[] = {
        {{ControlCode::HEARTBEAT}, {ControlCode::HEARTBEAT, 0x00, 0x64}},
        {{ControlCode::HEARTBEAT, 0x01, 0x2C, 0x99}, {ControlCode::HEARTBEAT, 0x01, 0x2C}},
        {{ControlCode::HEARTBEAT, 0x07}, {ControlCode::ERROR, 0x00, 0x03, ControlCode::HEARTBEAT, 0x07}},
        {{ControlCode::HEARTBEAT, 0x00, 0x00}, {ControlCode::HEARTBEAT, 0x00, 0x00}},
        {{ControlCode::HEARTBEAT}, {ControlCode::HEARTBEAT, 0x00, 0x00}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.request));
        EXPECT_EQ(c.reply, Request(cid, CommandHandler::SOURCE_LAN, 2, c.request));
    }
    // With time-out 0 the controller is never dropped for silence.
    IntervalTimer* timer = HeartbeatTimer();
    for (int tick = 0; tick < 150; ++tick)
        Tick(timer);
    EXPECT_TRUE(DispatcherAfterSync(CommandHandler::SOURCE_LAN, 2).empty());
    EXPECT_EQ(0u, handler.getRegistry().findController(cid)->ticks().load());

    // A request of no controller is not answered.
    TakeStatus();
    EXPECT_EQ(Bytes{}, Request(cid + 1, CommandHandler::SOURCE_LAN, 2, {ControlCode::HEARTBEAT}));
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"COM4", "heartbeat, no controller"}}), TakeStatus());
}

TEST_F(CommandHandlerControllersTest, ControllerCountsDisconnectedButNotLocalControllers)
{
    Start();
    const int32_t cid = Connect(CommandHandler::SOURCE_LAN, 2);
    Connect(CommandHandler::SOURCE_LOC, 0);
    Connect(CommandHandler::SOURCE_SER, 0);
    // The serial controller disconnects; its sockets are not yet back, so its record stays.
    Send(MakeUnit({ControlCode::DISCONNECT}, MakeSid(CommandHandler::SOURCE_SER, 0, 0xF806)));
    EXPECT_EQ(3u, DispatcherAfterSync(CommandHandler::SOURCE_SER, 0).size());
    uint64_t total = 0;
    uint64_t available = 0;
    OSUtil::GetMemoryStatus(total, available);
    const uint16_t freeKib = static_cast<uint16_t>(std::min<uint64_t>(available >> 10, 0xFFFF));
    EXPECT_EQ((Bytes{ControlCode::CONTROLLER, 2, 0, static_cast<uint8_t>(freeKib >> 8), static_cast<uint8_t>(freeKib)}),
              Request(cid, CommandHandler::SOURCE_LAN, 2, {ControlCode::CONTROLLER}));
}

TEST_F(CommandHandlerControllersTest, TheConnectionIndicatorBlinksWhileControllersAreConnected)
{
    IndicatorRecorder indicators;
    Start();
    Connect(CommandHandler::SOURCE_LOC, 1);
    IntervalTimer* timer = HeartbeatTimer();
    Tick(timer);
    DispatcherAfterSync(CommandHandler::SOURCE_LOC, 1);
    EXPECT_TRUE(IndicatorRecorder::PostsOf(HostIndicator::LED1).empty()) << "a local controller only";
    Connect(CommandHandler::SOURCE_LAN, 2);
    std::vector<int32_t> last;
    for (int tick = 0; tick < 4; ++tick)
    {
        const size_t before = IndicatorRecorder::PostsOf(HostIndicator::LED1).size();
        Tick(timer);
        DispatcherAfterSync(CommandHandler::SOURCE_LAN, 2);
        const std::vector<int32_t> posts = IndicatorRecorder::PostsOf(HostIndicator::LED1);
        ASSERT_GT(posts.size(), before);
        last.push_back(posts.back());
    }
    // From the second call on, each call switches it over.
    EXPECT_NE(last[1], last[2]);
    EXPECT_NE(last[2], last[3]);
}

TEST_F(CommandHandlerControllersTest, KindsOfCommandUnitAreRegisteredOnce)
{
    Start();
    const int32_t cid = Connect(CommandHandler::SOURCE_LAN, 2);
    (void)cid;
    TakeStatus();
    for (int twice = 0; twice < 2; ++twice)
    {
        auto* registration = new RegCuSig();
        registration->setName("IN");
        registration->setOwnerPid(4711 + twice);
        registration->setBuffers(10, 1024, 2, 512);
        Send(registration);
    }
    for (const char* name : {"IN", "IN"})
    {
        auto* withdrawal = new UnregCuSig();
        withdrawal->setName(name);
        Send(withdrawal);
    }
    DispatcherAfterSync(CommandHandler::SOURCE_LAN, 2);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"COM4", "register cu, cu already exists"},
                                                                {"COM4", "unregister cu, cu does not exist"}}),
              TakeStatus());
    EXPECT_EQ(nullptr, handler.getRegistry().findCuKind("IN"));
}

TEST_F(CommandHandlerControllersTest, ShellListsTheControllers)
{
    Start();
    const int32_t cid = Connect(CommandHandler::SOURCE_LAN, 2);
    SetTraceForcedReceiver(&RecordForced);
    EXPECT_EQ(0, CallShellFunction("TavokControllers()"));
    EXPECT_EQ(0, CallShellFunction("TavokIds()"));
    EXPECT_TRUE(WaitUntil([] {
        std::lock_guard<std::mutex> guard(forcedLock);
        return forcedLines.size() >= 2;
    }));
    SetTraceForcedReceiver(nullptr);
    std::lock_guard<std::mutex> guard(forcedLock);
    EXPECT_EQ((std::vector<std::string>{"\n\n----- LIST OF CONTROLLERS -----\n\nCid " + std::to_string(cid) +
                                            ", Source 1, Node 2, Sockets 3, Timeout 100, Ticks 0, Connected 1\n",
                                        "\n\n----- LIST OF IDS -----\n\n3 local id(s) used\n0 remote id(s) used\n"}),
              forcedLines);
    forcedLines.clear();
}
NetworkSig* ConnectionEvent(uint8_t source, uint8_t node, int32_t event)
{
    auto* change = new NetworkSig();
    change->setSource(source);
    change->setNode(node);
    change->setNodeType(NetworkSig::CONTROLLER);
    change->setEvent(event);
    return change;
}

TEST_F(CommandHandlerControllersTest, AConnectionThatEndsTakesItsControllerWithIt)
{
    Start();
    const int32_t cid = Connect(CommandHandler::SOURCE_LAN, 2);
    // Events of other connections change nothing.
    Send(ConnectionEvent(CommandHandler::SOURCE_LAN, 3, NetworkSig::REMOVED_NODE));
    Send(ConnectionEvent(CommandHandler::SOURCE_LAN, 2, NetworkSig::NEW_NODE));
    EXPECT_TRUE(DispatcherAfterSync(CommandHandler::SOURCE_LAN, 2).empty());
    Send(ConnectionEvent(CommandHandler::SOURCE_LAN, 2, NetworkSig::REMOVED_NODE));
    EXPECT_EQ(3u, DispatcherAfterSync(CommandHandler::SOURCE_LAN, 2).size());
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"COM0", "connected, cid " + std::to_string(cid) + ", source LAN, node 2"},
                  {"COM4", "new controller already exists"},
                  {"COM0", "disconnected, cid " + std::to_string(cid) + ", reset"},
                  {"COM2", "closed CU, local, cid " + std::to_string(cid) + ", sid 0xf8000201"},
                  {"COM2", "closed CU, local, cid " + std::to_string(cid) + ", sid 0xf8010201"},
                  {"COM2", "closed CU, local, cid " + std::to_string(cid) + ", sid 0xf8020201"}}),
              TakeStatus());
}
}  // namespace
