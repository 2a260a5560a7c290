#include "VeltoNmtProc.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "Clock.h"
#include "GPInfoSignal.h"
#include "IdentityMessageSig.h"
#include "NmtMessages.h"
#include "NmtRegSig.h"
#include "NodeHolder.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SigFast.h"
#include "SigProcessCtrl.h"
#include "SlaveNodeNumberSig.h"
#include "StaticCoreBase.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceScope.h"
#include "TrafficPoll.h"
#include "VersionInfo.h"
#include "VeltoClientDataSig.h"
#include "VeltoClientRegSig.h"
#include "VeltoDiagnosisSig.h"
#include "VeltoDummySig.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoRouterDataSig.h"
#include "VeltoRouterProc.h"
#include "VeltoStartSig.h"
#include "VeltoTiming.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
TraceScope nmtScope("VeltoNmtProc");

static_assert(VeltoNmtProc::STATUS_ALIVE == NodeHolder::ALIVE &&
              VeltoNmtProc::STATUS_IDENTIFIED == NodeHolder::IDENTIFIED);

constexpr uint8_t LIFE_COUNTER = 5;
constexpr uint16_t ATTRIBUTE_MANAGER = 0x0001;
constexpr uint16_t ATTRIBUTE_RESTARTS = 0x0040;
constexpr uint16_t ATTRIBUTE_IDENTITY = 0x0080;
constexpr uint16_t DEFAULT_ATTRIBUTES = 0x00C1;
constexpr uint8_t OWN_EXTENSION = 0xC0;

// Response flags collected while waiting.
constexpr uint8_t RESPONSE_NNA_FOR_ME = 0x01;
constexpr uint8_t RESPONSE_LATER_REQUEST = 0x02;
constexpr uint8_t RESPONSE_OTHER_TRAFFIC = 0x04;

// Restart reasons.
constexpr uint32_t REASON_LONELY = 8;
constexpr uint32_t REASON_NCM_RESTART = 9;
constexpr uint32_t REASON_SAME_NUMBER = 10;
constexpr uint32_t REASON_CONNECTED = 11;
constexpr uint32_t REASON_EXPIRED = 12;
constexpr uint32_t REASON_RESTARTED = 13;
constexpr uint32_t REASON_CHANGED_ID = 14;
constexpr uint32_t REASON_ACTIVE = 15;

// How long the process's own thread watches its queue instead of sleeping: for a client's answer after a
// client got a transfer, and for the next transfer in (the peer's answer) after a client's went out.
constexpr uint64_t ANSWER_WATCH_NS = 20000;
constexpr uint64_t RETURN_WATCH_NS = 80000;
// The watch takes every signal but those that the run loop handles itself.
const int ALL_BUT_LOOP_SIGNALS[] = {-2, static_cast<int>(SigProcessCtrl::CLASS_ID),
                                    static_cast<int>(SigFast::CLASS_ID)};

// The instance of every block, for the debug shell.
std::mutex& instancesLock()
{
    static std::mutex lock;
    return lock;
}

BlockMap<VeltoNmtProc*>& instances()
{
    static BlockMap<VeltoNmtProc*> map;
    return map;
}
} // namespace

VeltoNmtProc::VeltoNmtProc()
    : state(NOT_CONNECTED), routerPid(-1), slaveAdminPid(-1), timer(nullptr), ownNode(VELTO_NO_NODE), lastLifeTick(0),
      lifeKeeping(true), amSeen(false), networkManager(false), ownUniqueId(0), ownAttributes(DEFAULT_ATTRIBUTES),
      declarationsAllowed(true), responseFlags(0), networkOpen(false), restarts(0), requestMs(0), requestUs(0),
      deferred(false), deferredSince(0), lowestCompetitor(UINT32_MAX), hostsSlaves(false), leftBus(false),
      formerNode(VELTO_NO_NODE), connectedAt(0), ownPid(-1), router(nullptr),
      delivery(std::make_shared<InlineDelivery>(*this)), watchUntil(0)
{
    std::lock_guard<std::mutex> guard(instancesLock());
    instances().Insert(OSUtil::GetCurrentBlock(), this);
}

VeltoNmtProc::~VeltoNmtProc()
{
    std::lock_guard<std::mutex> guard(instancesLock());
    BlockMap<VeltoNmtProc*>& map = instances();
    for (int index = 0; index < BlockMap<VeltoNmtProc*>::SLOT_COUNT; ++index)
        if (map.SlotAt(index).value == this && map.SlotAt(index).block != BlockMap<VeltoNmtProc*>::FREE_BLOCK)
        {
            map.SlotAt(index) = {BlockMap<VeltoNmtProc*>::FREE_BLOCK, nullptr};
            return;
        }
    PANIC("Block not found");
}

int32_t VeltoNmtProc::PidOfBlock(int32_t block)
{
    std::lock_guard<std::mutex> guard(instancesLock());
    BlockMap<VeltoNmtProc*>& map = instances();
    if (block == BlockMap<VeltoNmtProc*>::FREE_BLOCK || !map.Contains(block))
        return -1;
    return map.Get(block)->ownPid.load();
}

std::shared_ptr<InlineDelivery> VeltoNmtProc::DeliveryOf(int32_t pid)
{
    std::lock_guard<std::mutex> guard(instancesLock());
    BlockMap<VeltoNmtProc*>& map = instances();
    for (int index = 0; index < BlockMap<VeltoNmtProc*>::SLOT_COUNT; ++index)
    {
        const auto& slot = map.SlotAt(index);
        if (slot.block != BlockMap<VeltoNmtProc*>::FREE_BLOCK && pid != -1 && slot.value->ownPid.load() == pid)
            return slot.value->delivery;
    }
    return nullptr;
}

void VeltoNmtProc::Setup(int32_t router, bool slaves)
{
    if (router == -1)
        PANIC("Setup: invalid router pid");
    routerPid = router;
    hostsSlaves = slaves;
    ownType = VersionInfo::GetType(-1);
    ownSerial = VersionInfo::GetSerialNumber(-1);
    ownUniqueId = VersionInfo::MakeUniqueId(ownType, ownSerial);
}

void VeltoNmtProc::DeclareDeviceAttribute(uint16_t bits)
{
    if (!declarationsAllowed)
        PANIC("DeclareDeviceAttribute: attribute declarations no longer allowed");
    ownAttributes = static_cast<uint16_t>(ownAttributes | bits);
}

void VeltoNmtProc::onThreadStart()
{
    std::lock_guard<std::recursive_mutex> guard(delivery->Lock());
    ownPid = OSUtil::GetCurrentPid();
    OSUtil::SetTimeBase(static_cast<int32_t>(VeltoTiming::Tick()));
    timer = OSUtil::SetTimer(VeltoTiming::Tick(), 0, -1, nullptr);
    if (hostsSlaves && !OSUtil::Hunt("CanSlaveAdmin", 0, &slaveAdminPid, nullptr))
        PANIC("Init: hunting CanSlaveAdmin failed");
    delivery->SetRunning(true);
}

void VeltoNmtProc::onThreadEnd()
{
    std::lock_guard<std::recursive_mutex> guard(delivery->Lock());
    delivery->SetRunning(false);
    ownPid = -1;
    OSUtil::KillTimer(timer);
    timer = nullptr;
    if (IsConnected())
        ToRouter(new NmtRegSig(NmtRegSig::NODE_DISCONNECT, ownNode, 0, "", "", 0));
    ToRouter(new NmtRegSig(NmtRegSig::NODE_DEREGISTER, VELTO_NO_NODE, 0, "", "", 0));
    clients.clear();
}

int VeltoNmtProc::route(SigBase* signal)
{
    const int result = RunnableObject::route(signal);
    // The watch holds no lock between two signals, so that the router and the receive process still
    // hand their signals over at once meanwhile. Each signal it routes may lengthen it.
    for (uint64_t now = Clock::MonotonicCounter(); now < watchUntil; now = Clock::MonotonicCounter())
        if (WatchAfterTraffic(static_cast<uint32_t>((watchUntil - now + 999) / 1000), RouteNext, this) == 0)
            break;
    return result;
}

int VeltoNmtProc::RouteNext(void* process)
{
    SigBase* next = OSUtil::Receive(ALL_BUT_LOOP_SIGNALS, OSUtil::RECEIVE_NO_WAIT);
    if (next == nullptr)
        return 0;
    static_cast<VeltoNmtProc*>(process)->RunnableObject::route(next);
    return 1;
}

int VeltoNmtProc::dispatchSignal(SigBase* signal)
{
    return delivery->Dispatch(signal);
}

void VeltoNmtProc::ToRouter(SigBase* signal) const
{
    if (router != nullptr)
        router->Deliver(signal);
    else
        OSUtil::Send(signal, routerPid);
}

void VeltoNmtProc::sigHandler(SigBase* received)
{
    SignalHandle<> signal(received);
    if (auto* request = signalCast<VeltoDiagnosisSig>(signal.get()))
    {
        Dump(*request);
        signal.release()->ReturnToSender();
    }
    else if (signalCast<TimeOverSignal>(signal.get()) != nullptr)
        Tick();
    // Off the bus, network management takes part in nothing: it only listens for the node of its identity.
    else if (leftBus && ((signalCast<VeltoSig>(signal.get()) != nullptr &&
                          signalCast<VeltoRouterDataSig>(signal.get()) == nullptr) ||
                         signalCast<VeltoRouterChangeSig>(signal.get()) != nullptr ||
                         signalCast<SlaveNodeNumberSig>(signal.get()) != nullptr))
        HearWhileOff(*signal);
    else if (auto* request = signalCast<NodeNumberReqSig>(signal.get()))
        NodeRequest(*request);
    else if (auto* assignment = signalCast<NodeNumberAssignSig>(signal.get()))
        NodeAssign(*assignment);
    else if (signalCast<NodeNumberWarningSig>(signal.get()) != nullptr ||
             signalCast<ListFullWarningSig>(signal.get()) != nullptr)
    {
        if (state == WAITING_FOR_RESPONSES)
        {
            TRACE_STREAM(nmtScope, 1,
                         (signalCast<NodeNumberWarningSig>(signal.get()) ? "NmtProc: got NNW" : "NmtProc: got LFW"));
            responseFlags |= RESPONSE_OTHER_TRAFFIC;
        }
    }
    else if (auto* control = signalCast<NodeControlSig>(signal.get()))
        NodeControl(*control);
    else if (auto* alive = signalCast<AliveMessageSig>(signal.get()))
        Alive(*alive);
    else if (auto* identity = signalCast<IdentityMessageSig>(signal.get()))
        Identity(*identity);
    else if (signalCast<VeltoStartSig>(signal.get()) != nullptr)
        Start();
    else if (auto* registration = signalCast<VeltoClientRegSig>(signal.get()))
    {
        signal.release();
        ClientRegistration(SignalHandle<VeltoClientRegSig>(registration));
    }
    else if (auto* data = signalCast<VeltoClientDataSig>(signal.get()))
    {
        signal.release();
        ClientDataOut(SignalHandle<VeltoClientDataSig>(data));
    }
    else if (auto* transfer = signalCast<VeltoRouterDataSig>(signal.get()))
        ClientDataIn(*transfer);
    else if (auto* change = signalCast<VeltoRouterChangeSig>(signal.get()))
        RouterChange(*change);
    else if (auto* ready = signalCast<SlaveNodeNumberSig>(signal.get()))
        SlaveReady(*ready);
    else if (signalCast<VeltoDummySig>(signal.get()) != nullptr)
        WatchFor(ANSWER_WATCH_NS);
}

// ---- start and tick ----

void VeltoNmtProc::Start()
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: got start sig");
    ToRouter(new NmtRegSig(NmtRegSig::NODE_REGISTER, VELTO_NO_NODE, 0, "", "", 0));
    declarationsAllowed = false;
    state = MUST_SEND_NNR;
}

void VeltoNmtProc::Tick()
{
    const uint32_t now = OSUtil::GetMsTicks();
    if (leftBus)
        RejoinWhenAlone(now);
    switch (state)
    {
    case NOT_CONNECTED:
        TRACE_STREAM(nmtScope, 2, "NmtProc: not connected");
        break;
    case MUST_SEND_NNR:
        if (!networkOpen)
            break;
        TRACE_STREAM(nmtScope, 1, "NmtProc: send NNR");
        deferred = false;
        responseFlags = 0;
        lowestCompetitor = UINT32_MAX;
        {
            auto* request = new NodeNumberReqSig(ownUniqueId, ownAttributes);
            requestMs = request->GetRequestMs();
            requestUs = request->GetRequestUs();
            ToRouter(request);
        }
        state = WAITING_FOR_RESPONSES;
        break;
    case WAITING_FOR_RESPONSES:
        if (VeltoTiming::Elapsed(now, requestMs) < VeltoTiming::Window())
            break;
        if (!deferred && responseFlags == 0)
        {
            if ((ownAttributes & ATTRIBUTE_MANAGER) == 0)
                break;
            ownNode = 0;
            networkManager = true;
        }
        else if ((responseFlags & RESPONSE_NNA_FOR_ME) == 0)
        {
            if (responseFlags != RESPONSE_LATER_REQUEST)
            {
                TRACE_STREAM(nmtScope, 1, "NmtProc: repeat request");
                state = MUST_SEND_NNR;
                break;
            }
            if (!deferred)
            {
                deferred = true;
                deferredSince = now;
                break;
            }
            // Two nodes that each saw only the other's later request would wait for each other for
            // ever: after one more window the one with the lower unique id goes on as if alone.
            if (VeltoTiming::Elapsed(now, deferredSince) < VeltoTiming::Window() || ownUniqueId > lowestCompetitor ||
                (ownAttributes & ATTRIBUTE_MANAGER) == 0)
                break;
            TRACE_STREAM(nmtScope, 1, "NmtProc: competitors wait, lowest unique id goes on");
            ownNode = 0;
            networkManager = true;
        }
        else if (ownNode == 0 && (ownAttributes & ATTRIBUTE_MANAGER) != 0)
            networkManager = true;
        if (hostsSlaves)
        {
            state = WAITING_FOR_SLAVE;
            OSUtil::Send(new SlaveNodeNumberSig(ownType, ownSerial, static_cast<uint8_t>(ownNode)), slaveAdminPid);
        }
        else
            state = NN_ASSIGNED;
        break;
    case WAITING_FOR_SLAVE:
        TRACE_STREAM(nmtScope, 2, "NmtProc: waiting for slave");
        break;
    case NN_ASSIGNED:
        Connect(now);
        break;
    case CONNECTED:
        if (VeltoTiming::Elapsed(now, lastLifeTick) >= VeltoTiming::Window())
            LifeTick(now);
        break;
    default:
        break;
    }
}

void VeltoNmtProc::Connect(uint32_t now)
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: node number assigned");
    LifeEntry& own = lifeList[ownNode];
    own.uniqueId = ownUniqueId;
    own.attributes = ownAttributes;
    own.lifeCounter = LIFE_COUNTER;
    own.extension = OWN_EXTENSION;
    own.type = ownType;
    own.serial = ownSerial;
    own.status |= STATUS_ALIVE | STATUS_IDENTIFIED | STATUS_ACTIVE;
    state = CONNECTED;
    connectedAt = now;
    ToRouter(new NmtRegSig(NmtRegSig::NODE_CONNECT, ownNode, ownAttributes, ownType, ownSerial, hostsSlaves ? 1 : 0));
    SendAlive();
    SendIdentity();
    Notice(NOTICE_CONNECTED, ownNode, REASON_CONNECTED);
    ReportActive(VELTO_NO_DESTINATION);
    lastLifeTick = now;
}

void VeltoNmtProc::LifeTick(uint32_t now)
{
    lastLifeTick = now;
    lifeList[ownNode].lifeCounter = LIFE_COUNTER;
    bool managerAlive = false;
    bool otherAlive = false;
    for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
    {
        LifeEntry& entry = lifeList[node];
        if (entry.status == 0)
            continue;
        if (node == ownNode)
        {
            if (!managerAlive && (ownAttributes & ATTRIBUTE_MANAGER) != 0)
                networkManager = true;
            continue;
        }
        if (lifeKeeping)
        {
            if (entry.lifeCounter > 0)
                --entry.lifeCounter;
        }
        else
            entry.lifeCounter = LIFE_COUNTER;
        if (entry.lifeCounter > 0)
        {
            if ((entry.attributes & ATTRIBUTE_MANAGER) != 0)
                managerAlive = true;
            else
                otherAlive = true;
            continue;
        }
        if ((entry.status & STATUS_ACTIVE) != 0)
        {
            TRACE_STREAM(nmtScope, 1, "NmtProc: node # " << node << " has gone !");
            Notice(NOTICE_NODE_GONE, node, REASON_EXPIRED);
        }
        else
            TRACE_STREAM(nmtScope, 1, "NmtProc: node # " << node << " gone before active !");
        entry = LifeEntry();
    }
    if (managerAlive || !amSeen || (otherAlive && (ownAttributes & ATTRIBUTE_MANAGER) != 0))
        SendAlive();
    else
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: I'm lonely !");
        Restart(REASON_LONELY);
    }
}

void VeltoNmtProc::SendAlive()
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: send AM");
    ToRouter(new AliveMessageSig(ownUniqueId, ownAttributes, ownNode, OWN_EXTENSION));
}

void VeltoNmtProc::SendIdentity()
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: send IM");
    ToRouter(new IdentityMessageSig(ownNode, ownType, ownSerial));
}

void VeltoNmtProc::ReportActive(uint32_t which)
{
    for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
    {
        if (which != VELTO_NO_DESTINATION && node != which)
            continue;
        LifeEntry& entry = lifeList[node];
        if ((entry.status & (STATUS_ALIVE | STATUS_IDENTIFIED)) != (STATUS_ALIVE | STATUS_IDENTIFIED) ||
            (entry.status & STATUS_ACTIVE) != 0)
            continue;
        TRACE_STREAM(nmtScope, 1, "NmtProc: node # " << node << " active");
        entry.status |= STATUS_ACTIVE;
        Notice(NOTICE_NEW_NODE, node, REASON_ACTIVE);
    }
}

void VeltoNmtProc::Notice(uint32_t kind, uint32_t node, uint32_t reason)
{
    static const char* const TEXTS[] = {"NmtProc: connected as # ", "NmtProc: disconnected # ",
                                        "NmtProc: new node # ", "NmtProc: node gone # "};
    const LifeEntry& entry = lifeList[node];
    TRACE_STREAM(nmtScope, 1, TEXTS[kind] << node << ", " << entry.type << ":" << entry.serial);
    for (auto& [channel, registration] : clients)
        registration->NetworkNotice(kind, node, entry.attributes, entry.type, entry.serial, reason);
}

void VeltoNmtProc::IdenticalNode(const std::string& report, uint32_t node)
{
    const uint32_t now = OSUtil::GetMsTicks();
    ReportIdentical(report, now);
    // A node that connected within the last response window while the other was on the bus already got
    // its number before the other's answer came (a requester is never connected).
    const bool newcomer = IsConnected() && node != VELTO_NO_NODE && node != formerNode &&
                          VeltoTiming::Elapsed(now, connectedAt) < VeltoTiming::Window();
    if (IsConnected() && !newcomer)
    {
        SendAlive();
        SendIdentity();
    }
    else if (identityClaim.Stands(node, now))
        LeaveBus();
}

void VeltoNmtProc::ReportIdentical(const std::string& report, uint32_t now)
{
    // Copies of the node's own messages can come back by the thousand: each text goes out at most once a
    // window.
    const auto reported = reportedAt.find(report);
    if (reported != reportedAt.end() && VeltoTiming::Elapsed(now, reported->second) < VeltoTiming::Window())
        return;
    reportedAt[report] = now;
    TRACE_FORCE_STREAM(report);
    const int32_t miscPid = StaticCoreBase::GetMiscPid();
    if (miscPid != -1)
        OSUtil::Send(new GPInfoSignal(1, -1, report), miscPid);
}

void VeltoNmtProc::HearWhileOff(SigBase& signal)
{
    const uint32_t now = OSUtil::GetMsTicks();
    if (const auto* alive = signalCast<AliveMessageSig>(&signal))
    {
        if (alive->GetUniqueId() == ownUniqueId)
            identityClaim.Alive(alive->GetNode(), now);
    }
    else if (const auto* identity = signalCast<IdentityMessageSig>(&signal))
    {
        if (identity->GetTypeText() == ownType && identity->GetSerialText() == ownSerial)
            identityClaim.Identity(identity->GetNode(), now);
    }
    else if (const auto* change = signalCast<VeltoRouterChangeSig>(&signal))
    {
        // Whether the network is open when the node asks for a number again.
        if (change->GetKind() == VeltoRouterChangeSig::NETWORK_OPEN)
            networkOpen = true;
        else if (change->GetKind() == VeltoRouterChangeSig::NETWORK_CLOSED)
            networkOpen = false;
    }
}

void VeltoNmtProc::RejoinWhenAlone(uint32_t now)
{
    if (!identityClaim.SilentFor(LIFE_COUNTER * VeltoTiming::Window(), now))
        return;
    TRACE_FORCE_STREAM("NmtProc: " << ownType << ":" << ownSerial
                                   << " asks for a number again: no node of its identity is left on the bus");
    leftBus = false;
    identityClaim.Clear();
    formerNode = VELTO_NO_NODE;
    amSeen = false;
    state = MUST_SEND_NNR;
}

void VeltoNmtProc::LeaveBus()
{
    TRACE_FORCE_STREAM(
        "NmtProc: " << ownType << ":" << ownSerial
                    << " leaves the bus, which has a node of its identity; the module runs on without it");
    GiveUpNumber(REASON_SAME_NUMBER);
    leftBus = true;
    state = NOT_CONNECTED;
}

void VeltoNmtProc::Restart(uint32_t reason)
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: NMT Restart !");
    ++restarts;
    amSeen = false;
    const bool wasConnected = IsConnected();
    const uint32_t given = ownNode;
    GiveUpNumber(reason);
    // A number taken while the bus was not there was never the bus's.
    if (reason == VeltoRouterChangeSig::REASON_BUS_ONLINE)
        formerNode = VELTO_NO_NODE;
    else if (wasConnected)
        formerNode = given;
    state = MUST_SEND_NNR;
}

void VeltoNmtProc::GiveUpNumber(uint32_t reason)
{
    networkManager = false;
    const bool wasConnected = IsConnected();
    if (wasConnected)
        ToRouter(new NmtRegSig(NmtRegSig::NODE_DISCONNECT, ownNode, 0, "", "", 0));
    for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
        if (node != ownNode && (lifeList[node].status & STATUS_ACTIVE) != 0)
            Notice(NOTICE_NODE_GONE, node, reason);
    if (wasConnected)
        Notice(NOTICE_DISCONNECTED, ownNode, reason);
    for (LifeEntry& entry : lifeList)
        entry = LifeEntry();
    ownNode = VELTO_NO_NODE;
}

// ---- network-management messages ----

void VeltoNmtProc::NodeRequest(const NodeNumberReqSig& request)
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: got NNR");
    if (state == WAITING_FOR_RESPONSES)
    {
        if (request.IsLaterThan(requestMs, requestUs))
        {
            TRACE_STREAM(nmtScope, 1, "NmtProc: recognize");
            responseFlags |= RESPONSE_LATER_REQUEST;
            if (request.GetUniqueId() < lowestCompetitor)
                lowestCompetitor = request.GetUniqueId();
        }
        else
            TRACE_STREAM(nmtScope, 1, "NmtProc: ignore");
        return;
    }
    if (!IsConnected())
        return;
    uint32_t active = 0;
    uint32_t lowestFree = VELTO_NODE_COUNT;
    uint32_t match = VELTO_NODE_COUNT;
    for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
    {
        const LifeEntry& entry = lifeList[node];
        if ((entry.status & STATUS_ACTIVE) != 0)
            ++active;
        if (entry.status == 0 && lowestFree == VELTO_NODE_COUNT)
            lowestFree = node;
        if (entry.status != 0 && entry.uniqueId == request.GetUniqueId())
        {
            match = node;
            break;
        }
    }
    uint32_t assign = VELTO_NODE_COUNT;
    if (match != VELTO_NODE_COUNT)
    {
        if ((request.GetAttributes() & ATTRIBUTE_RESTARTS) == 0)
        {
            if (networkManager)
            {
                TRACE_STREAM(nmtScope, 1, "NmtProc: send NNW");
                ToRouter(new NodeNumberWarningSig(request.GetUniqueId(), request.GetAttributes(), match));
            }
            return;
        }
        LifeEntry& entry = lifeList[match];
        // The number stays with this node, which has it: none is given to the other.
        if (match == ownNode && (ownAttributes & ATTRIBUTE_RESTARTS) != 0)
        {
            IdenticalNode("NodeNumberReqSig: identical node on bus " + entry.type + ":" + entry.serial, VELTO_NO_NODE);
            return;
        }
        if ((entry.status & STATUS_ACTIVE) != 0)
        {
            TRACE_STREAM(nmtScope, 1, "NmtProc: node # " << match << " restarted !");
            Notice(NOTICE_NODE_GONE, match, REASON_RESTARTED);
            entry = LifeEntry();
        }
        assign = match;
    }
    else if (lowestFree != VELTO_NODE_COUNT)
        assign = lowestFree;
    if (!networkManager)
        return;
    if (assign == VELTO_NODE_COUNT)
    {
        if (active == VELTO_NODE_COUNT)
        {
            TRACE_STREAM(nmtScope, 1, "NmtProc: send LFW");
            ToRouter(new ListFullWarningSig(request.GetUniqueId(), request.GetAttributes()));
        }
        return;
    }
    TRACE_STREAM(nmtScope, 1, "NmtProc: send NNA");
    LifeEntry& entry = lifeList[assign];
    entry.status |= STATUS_RESERVED;
    entry.uniqueId = request.GetUniqueId();
    entry.attributes = request.GetAttributes();
    entry.lifeCounter = LIFE_COUNTER;
    entry.extension = 0;
    if (assign == 0 && (request.GetAttributes() & ATTRIBUTE_MANAGER) != 0)
        networkManager = false;
    ToRouter(new NodeNumberAssignSig(request.GetUniqueId(), request.GetAttributes(), assign));
}

void VeltoNmtProc::NodeAssign(const NodeNumberAssignSig& assignment)
{
    if (state != WAITING_FOR_RESPONSES)
        return;
    if (assignment.GetUniqueId() != ownUniqueId || assignment.GetAttributes() != ownAttributes)
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: NNA, but not for me");
        responseFlags |= RESPONSE_OTHER_TRAFFIC;
        return;
    }
    // Node numbers 0 to 30 exist; a number outside them is not taken.
    if (assignment.GetNodeNumber() >= VELTO_NODE_COUNT)
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: NNA with node number " << int(assignment.GetNodeNumber()) << " dropped");
        return;
    }
    TRACE_STREAM(nmtScope, 1, "NmtProc: got NNA");
    responseFlags |= RESPONSE_NNA_FOR_ME;
    ownNode = assignment.GetNodeNumber();
}

void VeltoNmtProc::Alive(const AliveMessageSig& alive)
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: got AM");
    const uint32_t node = alive.GetNode();
    if (alive.GetUniqueId() == ownUniqueId)
        identityClaim.Alive(node, OSUtil::GetMsTicks());
    // On the way to a number, the own unique id is this node's own message come back (or a node of its
    // identity, whose identity message tells): nobody else's traffic, and no entry of the list.
    if (!IsConnected() && alive.GetUniqueId() == ownUniqueId)
        return;
    if (state == WAITING_FOR_RESPONSES)
        responseFlags |= RESPONSE_OTHER_TRAFFIC;
    if (node >= VELTO_NODE_COUNT)
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: AM of node # " << node << " out of range, dropped");
        return;
    }
    LifeEntry& entry = lifeList[node];
    if (IsConnected())
    {
        amSeen = true;
        if (node == ownNode)
        {
            TRACE_STREAM(nmtScope, 1, "NmtProc: AM with same NN!");
            // With the own unique id it is this node's own message come back, or a node of the same
            // identity: a restart would give the number up to it.
            if (alive.GetUniqueId() == ownUniqueId)
                IdenticalNode("AliveMessageSig: identical node on bus " + ownType + ":" + ownSerial, node);
            else
                Restart(REASON_SAME_NUMBER);
            return;
        }
    }
    // The number has passed to another node: what the entry knows belongs to the one before, in every
    // state and whether or not it was reported, so that the new holder's identity is taken.
    if (NodeHolder(entry.status, entry.uniqueId, entry.type, entry.serial).HeldByOther(alive.GetUniqueId()))
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: node # " << node << " changed unique id !");
        if ((entry.status & STATUS_ACTIVE) != 0)
            Notice(NOTICE_NODE_GONE, node, REASON_CHANGED_ID);
        entry = LifeEntry();
    }
    if ((entry.status & STATUS_ALIVE) == 0)
    {
        entry.uniqueId = alive.GetUniqueId();
        entry.attributes = alive.GetAttributes();
        entry.extension = alive.GetExtension();
        if ((entry.extension & AliveMessageSig::COMPATIBLE) != 0)
        {
            TRACE_STREAM(nmtScope, 1, "NmtProc: node # " << node << " alive");
            entry.status |= STATUS_ALIVE;
            if ((entry.attributes & ATTRIBUTE_IDENTITY) == 0)
                entry.status |= STATUS_IDENTIFIED;
            if (IsConnected())
            {
                if (node < ownNode && (entry.attributes & ATTRIBUTE_MANAGER) != 0)
                    networkManager = false;
                SendAlive();
                SendIdentity();
                if ((entry.status & STATUS_IDENTIFIED) != 0)
                    ReportActive(node);
            }
        }
        else
        {
            TRACE_STREAM(nmtScope, 1, "NmtProc: node # " << node << " protocol mismatch !");
            entry.status |= STATUS_MISMATCH;
        }
    }
    entry.lifeCounter = LIFE_COUNTER;
}

void VeltoNmtProc::Identity(const IdentityMessageSig& identity)
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: got IM");
    const uint32_t node = identity.GetNode();
    if (node >= VELTO_NODE_COUNT)
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: IM of node # " << node << " out of range, dropped");
        return;
    }
    LifeEntry& entry = lifeList[node];
    const std::string type = identity.GetTypeText();
    const std::string serial = identity.GetSerialText();
    const bool ownIdentity = type == ownType && serial == ownSerial;
    const uint32_t now = OSUtil::GetMsTicks();
    if (ownIdentity)
        identityClaim.Identity(node, now);
    const bool takes = NodeHolder(entry.status, entry.uniqueId, entry.type, entry.serial).TakesIdentity(type, serial);
    if (ownIdentity)
    {
        // The own entry keeps the own identity: there the message tells of another node only when one that
        // holds the number too has sent its alive message under it before.
        const bool finding = takes ? IsConnected() || node != formerNode
                                   : node == ownNode && IsConnected() && identityClaim.Stands(node, now);
        if (finding)
            IdenticalNode("IdentityMessageSig: identical node on bus " + type + ":" + serial, node);
        return;
    }
    if (!takes)
        return;
    // The identity it had was a former holder's: its clients learn the node anew under its own.
    if ((entry.status & STATUS_IDENTIFIED) != 0)
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: node # " << node << " was named " << entry.type << ":" << entry.serial
                                                     << " of another node !");
        if ((entry.status & STATUS_ACTIVE) != 0)
            Notice(NOTICE_NODE_GONE, node, REASON_CHANGED_ID);
        entry.status = static_cast<uint8_t>(entry.status & ~STATUS_ACTIVE);
    }
    TRACE_STREAM(nmtScope, 1, "NmtProc: node # " << node << " identified");
    entry.type = type;
    entry.serial = serial;
    entry.status |= STATUS_IDENTIFIED;
    entry.lifeCounter = LIFE_COUNTER;
    if (IsConnected())
        ReportActive(node);
}

void VeltoNmtProc::NodeControl(const NodeControlSig& control)
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: got NCM");
    if (control.GetTargetNode() != ownNode && control.GetTargetNode() != VELTO_NO_DESTINATION)
        return;
    switch (control.GetControlCode())
    {
    case NodeControlSig::CONTROL_KILL:
        // A message from the bus never ends the program: it is refused with the line.
        TRACE_FORCE_STREAM("NodeControlSig: got kill message");
        break;
    case NodeControlSig::CONTROL_LIFE_KEEPING:
        lifeKeeping = control.GetParameter() != 0;
        break;
    case NodeControlSig::CONTROL_RESTART:
        Restart(REASON_NCM_RESTART);
        break;
    default:
        break;
    }
}

void VeltoNmtProc::RouterChange(const VeltoRouterChangeSig& change)
{
    if (change.GetKind() == VeltoRouterChangeSig::NETWORK_OPEN)
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: NETWORK_OPEN");
        networkOpen = true;
    }
    else if (change.GetKind() == VeltoRouterChangeSig::NETWORK_CLOSED)
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: NETWORK_CLOSED");
        if (networkOpen)
        {
            networkOpen = false;
            Restart(change.GetReason());
        }
    }
}

void VeltoNmtProc::SlaveReady(const SlaveNodeNumberSig& ready)
{
    TRACE_STREAM(nmtScope, 1, "NmtProc: got SNN sig");
    if (state == WAITING_FOR_SLAVE && ready.GetTypeText() == ownType && ready.GetSerialText() == ownSerial &&
        ready.GetNodeNumber() == ownNode)
        state = NN_ASSIGNED;
    else
        // A restart by the bus (a duplicate's alive message, a restart message) that came between the
        // request and the answer: the node asks for its slave's number again once it has one.
        TRACE_FORCE_STREAM("SlaveNodeNumberSig-Handler: not awaiting sig");
}

// ---- clients ----

void VeltoNmtProc::ClientRegistration(SignalHandle<VeltoClientRegSig> registration)
{
    const uint32_t channel = registration->channel;
    if (clients.count(channel) != 0)
    {
        PANIC("VeltoClientRegSig: channel already in use");
        return;
    }
    clients.emplace(channel, std::move(registration));
}

void VeltoNmtProc::ClientDataOut(SignalHandle<VeltoClientDataSig> data)
{
    if (IsConnected())
    {
        std::vector<uint8_t> payload(data->length);
        data->CopyOutboundData(payload.data());
        ToRouter(new VeltoRouterDataSig(data->channel, ownNode, data->destination, payload.data(), data->length));
        data->error = 0;
        WatchFor(RETURN_WATCH_NS);
    }
    else
    {
        TRACE_STREAM(nmtScope, 1, "NmtProc: rejecting outbound xfer !");
        data->error = VELTO_ERR_NO_NODE_NUMBER;
    }
    if (data->ReturnToClient())
        data.release();
}

void VeltoNmtProc::ClientDataIn(const VeltoRouterDataSig& transfer)
{
    auto client = clients.find(transfer.GetChannel());
    if (client == clients.end())
        return;
    SignalHandle<VeltoClientDataSig> data(client->second->CreateDataSig());
    if (!data)
        return;
    data->channel = transfer.GetChannel();
    data->node = transfer.GetNode();
    data->destination = transfer.GetDestination();
    data->length = transfer.GetLength();
    if (data->length > 0)
        data->CopyInboundData(transfer.GetBuffer());
    data->error = 0;
    if (!data->ReturnToClient())
        return;
    data.release();
    // A client usually answers at once: the process's own thread (this one may act for it) watches for
    // the answer instead of sleeping until it comes.
    OSUtil::Send(new VeltoDummySig, ownPid);
}

void VeltoNmtProc::WatchFor(uint64_t ns)
{
    watchUntil = std::max(watchUntil, Clock::MonotonicCounter() + ns);
}

// ---- debug shell ----

void VeltoNmtProc::Dump(VeltoDiagnosisSig& answer) const
{
    static const char* const STATES[] = {"not connected", "must send NNR", "NNR was sent", "waiting for responses",
                                         "waiting for slave", "NN was assigned"};
    answer.AddLine(networkOpen && !leftBus ? "Network:           active" : "Network:           in-active");
    answer.AddLine("Restarts:          " + std::to_string(restarts));
    if (state < CONNECTED)
    {
        answer.AddLine(std::string("Local number:      ") + STATES[state]);
        return;
    }
    answer.AddLine(TraceFormat("Local number:      %2u", ownNode));
    answer.AddLine(networkManager ? "Network manager:  YES" : "Network manager:   NO");
    for (const char* line : {"   ", "Life List:", "Node, DevAttr, Unique-ID, Extension, Status, Type, Serial"})
        answer.AddLine(line);
    answer.AddLine(std::string(58, '-'));
    for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
    {
        const LifeEntry& entry = lifeList[node];
        if (entry.status == 0)
            continue;
        if ((entry.attributes & ATTRIBUTE_IDENTITY) != 0)
            answer.AddLine(TraceFormat("%2u, 0x%04X, 0x%08X, 0x%02X, 0x%02X, %s, %s", node, entry.attributes,
                                       entry.uniqueId, entry.extension, entry.status, entry.type.c_str(),
                                       entry.serial.c_str()));
        else
            answer.AddLine(TraceFormat("%2u, 0x%04X, 0x%08X, 0x%02X, 0x%02X", node, entry.attributes, entry.uniqueId,
                                       entry.extension, entry.status));
    }
}
