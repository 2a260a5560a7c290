/*
 * Routes signals between the bus, the registered local nodes and the hosted slaves, and keeps the
 * table of node numbers that the routing depends on. sigHandler sorts signals by type and notes
 * whether the receive process sent them; alive and identity messages fill the table, and Data
 * reads it to choose the way. Timer ticks follow the bus state, age the remote entries and decide
 * whether power is switched on here. Init has to run before the thread starts, and a second router
 * panics.
 */
#include "VeltoRouterProc.h"

#include "VeltoSlaveSimulator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "Assertion.h"
#include "IdentityMessageSig.h"
#include "NmtMessages.h"
#include "NmtRegSig.h"
#include "NodeHolder.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VersionInfo.h"
#include "VeltoDiagnosisSig.h"
#include "VeltoIf.h"
#include "VeltoNmtProc.h"
#include "VeltoPowerSig.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoRouterDataSig.h"
#include "VeltoTiming.h"
#include "VeltoTxProc.h"

namespace
{
TraceScope routerScope("VeltoRouterProc");
TraceScope routeScope("VeltoRouterTrace");

// Alive and Identity hand the status word of an entry to NodeHolder unchanged, so these bits must
// mean the same in both classes.
static_assert(VeltoRouterProc::STATUS_ALIVE == NodeHolder::ALIVE &&
              VeltoRouterProc::STATUS_IDENTIFIED == NodeHolder::IDENTIFIED);

// Reloaded by alive and identity messages from the bus and lowered once per LifeTick: a node that
// falls silent goes from 5 to 0 and is dropped at the fifth LifeTick.
constexpr uint8_t LIFE_COUNTER = 5;
// Only nodes with this bit take part in the choice that PowerControl makes.
constexpr uint16_t ATTRIBUTE_POWER = 0x0008;
// A node with this bit becomes active only once its identity message has come; one without it is
// active after its first compatible alive message.
constexpr uint16_t ATTRIBUTE_IDENTITY = 0x0080;
// Without this bit in a number request, NodeRequest does not take the request as a sign that the
// node has restarted.
constexpr uint16_t ATTRIBUTE_RESTARTS = 0x0040;
constexpr uint16_t ATTRIBUTE_REMOTE_CHANNELS_3_6 = 0x0800;
// Means that no node was found in PowerControl. The search starts from it and takes lower numbers
// only.
constexpr uint32_t NO_NUMBER = 31;

// Set by the constructor and cleared by the destructor, both by compare and exchange, so that
// GetInstance can read it from other threads without a lock.
std::atomic<VeltoRouterProc*> instance{nullptr};

// Compares the addresses of the type objects, so a signal matches only by its exact type.
bool IsAnyOf(const SigBase* signal, std::initializer_list<const SignalType*> types)
{
    for (const SignalType* type : types)
        if (&signal->getType() == type)
            return true;
    return false;
}
} // namespace

VeltoRouterProc::VeltoRouterProc()
    : receivePid(-1), transmitPid(-1), transmitter(nullptr), slaveAdminPid(-1), powerPid(-1), bibopRequester(-1),
      busInterface(nullptr), timer(nullptr), hostedSlaves(0), powerOn(true), autoPower(false), offlineSeen(false),
      interfaceRunning(false), numbersOffBus(false), users(0), tickSeen(false), lastTick(0), maxLatency(0),
      latencyLimit(0), lastProcessedTick(0), lastLifeTick(0), delivery(*this)
{
    // -1 marks a free slot; RegisterUser looks for it and the loops over the local nodes skip it.
    for (int32_t& pid : localRegistrations)
        pid = -1;
    // The exchange succeeds only while no router is entered, so a second one panics and leaves the
    // first in place.
    VeltoRouterProc* expected = nullptr;
    if (!instance.compare_exchange_strong(expected, this))
        PANIC("VeltoRouterProc: second instance");
}

VeltoRouterProc::~VeltoRouterProc()
{
    VeltoRouterProc* expected = this;
    // Clears the pointer only if it names this object, so the end of another router object does
    // not take away the one in use.
    instance.compare_exchange_strong(expected, nullptr);
}

VeltoRouterProc* VeltoRouterProc::GetInstance()
{
    VeltoRouterProc* router = instance.load();
    if (router == nullptr)
        PANIC("GetInstance: not yet created");
    return router;
}

// Takes no lock, and onThreadStart and Deliver use the bus without checking it, so this has to run
// before either. The destructor does not delete the bus.
void VeltoRouterProc::Init(VeltoIf* bus, int32_t receive, int32_t transmit)
{
    busInterface = bus;
    receivePid = receive;
    transmitPid = transmit;
}

void VeltoRouterProc::SetSlaveAdminPid(int32_t pid)
{
    // The lock is recursive, so a thread that already holds it may call this. From here on answers
    // go to the given process; -1 means that there is none.
    std::lock_guard<std::recursive_mutex> guard(delivery.Lock());
    slaveAdminPid = pid;
}

// Also turns on the automatic power control, which is off until then; a power request from the
// debug shell turns it off again.
void VeltoRouterProc::SetPowerPid(int32_t pid)
{
    std::lock_guard<std::recursive_mutex> guard(delivery.Lock());
    powerPid = pid;
    autoPower = true;
}

void VeltoRouterProc::onThreadStart()
{
    std::lock_guard<std::recursive_mutex> guard(delivery.Lock());
    OSUtil::SetTimeBase(static_cast<int32_t>(VeltoTiming::Tick()));
    timer = OSUtil::SetTimer(VeltoTiming::Tick(), 0, -1, nullptr);
    // Both marks start at the present time, so that the first tick is not measured against zero
    // and the first life tick comes a full window after the start.
    lastProcessedTick = lastLifeTick = OSUtil::GetMsTicks();
    busInterface->Start();
    // Comes last, when the timer and the bus are in place; onThreadEnd takes it back first, before
    // it removes the timer.
    delivery.SetRunning(true);
}

void VeltoRouterProc::onThreadEnd()
{
    std::lock_guard<std::recursive_mutex> guard(delivery.Lock());
    delivery.SetRunning(false);
    OSUtil::KillTimer(timer);
    timer = nullptr;
    VeltoStopAllSlaves();
}

int VeltoRouterProc::dispatchSignal(SigBase* signal)
{
    return delivery.Dispatch(signal);
}

// Gives the signal to the delivery under the router's process id, which comes from the bus
// interface.
void VeltoRouterProc::Deliver(SigBase* signal)
{
    delivery.Deliver(busInterface->GetRouterPid(), signal);
}

void VeltoRouterProc::sigHandler(SigBase* received)
{
    // The handle owns the signal from the first line, so the early returns below need no cleanup
    // of their own.
    SignalHandle<> signal(received);
    const int32_t sender = signal->getSender();
    // The receive process is the only source of bus traffic. The handlers use this flag to decide
    // whether a signal may go out: what came from the bus is not sent back onto it.
    const bool fromBus = sender == receivePid;
    if (auto* request = signalCast<VeltoDiagnosisSig>(signal.get()))
    {
        Diagnosis(*request);
        // The request itself is the answer: Diagnosis writes its lines into it, and the handle
        // gives it up so that it can travel back.
        signal.release()->ReturnToSender();
        return;
    }
    if (auto* registration = signalCast<NmtRegSig>(signal.get()))
    {
        Registration(*registration, sender);
        return;
    }
    if (signalCast<TimeOverSignal>(signal.get()) != nullptr)
    {
        signal.reset();
        Tick();
        return;
    }
    auto* transfer = signalCast<VeltoSig>(signal.get());
    if (transfer == nullptr)
        return;
    // The first handle lets go before the typed one takes over, so that the signal has one owner.
    // Handlers get it by move; in branches that only trace, it ends with this function.
    signal.release();
    SignalHandle<VeltoSig> owned(transfer);
    if (signalCast<AliveMessageSig>(transfer) != nullptr)
        Alive(std::move(owned), fromBus, sender);
    else if (signalCast<IdentityMessageSig>(transfer) != nullptr)
        Identity(std::move(owned), fromBus, sender);
    else if (signalCast<NodeNumberReqSig>(transfer) != nullptr)
        NodeRequest(std::move(owned), fromBus, sender);
    else if (IsAnyOf(transfer, {&NodeNumberAssignSig::classType(), &NodeNumberWarningSig::classType(),
                                &ListFullWarningSig::classType(), &NodeControlSig::classType()}))
        Distribute(std::move(owned), fromBus, sender);
    else if (signalCast<NMTReservedSig>(transfer) != nullptr)
        TRACE_STREAM(routerScope, 1, "RouterProc: got RES");
    else if (signalCast<NMTIgnoreSig>(transfer) != nullptr)
        TRACE_STREAM(routerScope, 1, "RouterProc: got unknown message");
    else if (signalCast<BibopMessageSig>(transfer) != nullptr)
        Bibop(std::move(owned), fromBus, sender);
    else if (signalCast<VeltoRouterDataSig>(transfer) != nullptr)
        Data(std::move(owned), fromBus, sender);
    else if (IsAnyOf(transfer, {&IdentityStringQuerySig::classType(), &NumberSharingQuerySig::classType(),
                                &RelationBuildingQuerySig::classType()}))
        Query(std::move(owned), fromBus);
    else if (IsAnyOf(transfer, {&IdentityStringAnswerSig::classType(), &NumberSharingAnswerSig::classType(),
                                &RelationBuildingAnswerSig::classType()}))
        Answer(std::move(owned), fromBus);
}

// ---- registration ----

void VeltoRouterProc::RegisterUser(int32_t sender, const char* failure, uint32_t reason)
{
    // The first free slot is taken. Its index is shared by the process id and the delivery, which
    // have to be set and cleared together.
    uint32_t slot = 0;
    while (slot < VELTO_NODE_COUNT && localRegistrations[slot] != -1)
        ++slot;
    if (slot == VELTO_NODE_COUNT)
    {
        PANIC(failure);
        return;
    }
    localRegistrations[slot] = sender;
    localDeliveries[slot] = VeltoNmtProc::DeliveryOf(sender);
    ++users;
    // On a running bus a single participant is enough to open the network. Without the bus it
    // takes two, and the bus must have been seen offline first: the first user gets no notice, the
    // second brings the count to 2 and the notice goes to both. Hosted slaves count as users too.
    if ((users > 1 && offlineSeen && !interfaceRunning) || (users >= 1 && interfaceRunning))
        NoticeLocal(VeltoRouterChangeSig::NETWORK_OPEN, VELTO_NO_DESTINATION, reason);
}

void VeltoRouterProc::Registration(const NmtRegSig& registration, int32_t sender)
{
    const uint32_t node = registration.GetNode();
    // Stays null if the sender has not registered as a node; deregister, connect and disconnect
    // need it set.
    int32_t* local = nullptr;
    for (int32_t& pid : localRegistrations)
        if (pid == sender)
            local = &pid;
    HostedSlave* slave = SlaveOf(sender);
    switch (registration.GetKind())
    {
    case NmtRegSig::NODE_REGISTER:
        TRACE_STREAM(routerScope, 1, "RouterProc: NODE_REGISTER");
        RegisterUser(sender, "NmtRegSig-Handler: node register failed",
                     VeltoRouterChangeSig::REASON_NODE_REGISTERED);
        break;
    case NmtRegSig::NODE_DEREGISTER:
        TRACE_STREAM(routerScope, 1, "RouterProc: NODE_DEREGISTER");
        if (local == nullptr)
        {
            PANIC("NmtRegSig-Handler: node deregister failed");
            break;
        }
        // The slot index comes from the pointer, so the delivery that belongs to this process id
        // goes with it.
        localDeliveries[local - localRegistrations].reset();
        *local = -1;
        // Compares the count before it is lowered: going from 2 to 1 without the bus leaves one
        // participant with no partner, so the network closes. Going from 3 to 2 leaves it open.
        if (users-- == 2 && !interfaceRunning)
            NoticeLocal(VeltoRouterChangeSig::NETWORK_CLOSED, VELTO_NO_DESTINATION,
                        VeltoRouterChangeSig::REASON_NODE_DEREGISTERED);
        break;
    case NmtRegSig::NODE_CONNECT:
        TRACE_STREAM(routerScope, 1, "RouterProc: NODE_CONNECT");
        if (local == nullptr)
            PANIC("NmtRegSig-Handler: node not registered");
        else if (node >= VELTO_NODE_COUNT)
            PANIC("NmtRegSig-Handler: node number out of range");
        else if (nodes[node].status != 0)
        {
            TRACE_STREAM(routerScope, 1, "NmtRegSig - # " << node << " duplicate - connect " << registration.GetTypeText()
                                                          << ":" << registration.GetSerialText() << " - used by "
                                                          << nodes[node].type << ":" << nodes[node].serial);
            // The number is taken, by a local or a remote node. No entry is made for the sender;
            // instead all nodes are told to restart.
            RestartAll();
        }
        else
        {
            // A number taken without the bus was not checked against the nodes there. The mark
            // keeps it off the bus in SendOut and makes Tick withdraw it when the bus comes
            // online.
            if (!interfaceRunning)
                numbersOffBus = true;
            NodeEntry& entry = nodes[node];
            entry.localPid = sender;
            entry.type = registration.GetTypeText();
            entry.serial = registration.GetSerialText();
            entry.uniqueId = VersionInfo::MakeUniqueId(entry.type, entry.serial);
            entry.attributes = registration.GetAttributes();
            // A local node is active at once, since its registration already brings the type,
            // serial number and attributes that a remote node has to send in messages.
            entry.status = STATUS_LOCAL | STATUS_ACTIVE | (registration.HostsSlaves() ? STATUS_HOSTS_SLAVES : 0);
            // An added number is told to the receive process alone; a removed one is told to the
            // transmit process as well.
            NoticeReceive(VeltoRouterChangeSig::NODE_ADDED, node);
        }
        break;
    case NmtRegSig::NODE_DISCONNECT:
        TRACE_STREAM(routerScope, 1, "RouterProc: NODE_DISCONNECT");
        if (local == nullptr || node >= VELTO_NODE_COUNT)
        {
            PANIC("NmtRegSig-Handler: node disconnect failed");
            break;
        }
        if (!interfaceRunning)
            numbersOffBus = true;
        // Only the sender's own entry: a number refused to it as another's stays that other's.
        if (nodes[node].localPid == sender)
            FreeLocal(node);
        break;
    case NmtRegSig::SLAVE_REGISTER:
    {
        TRACE_STREAM(routerScope, 1, "RouterProc: SLAVE_REGISTER");
        // Free entries have the process id -1, so looking for that id finds a place.
        HostedSlave* free = SlaveOf(-1);
        if (free == nullptr)
        {
            PANIC("NmtRegSig-Handler: slave register failed");
            break;
        }
        free->pid = sender;
        // The slave has no number until SLAVE_CONNECT, and until then SlaveWithNumber does not
        // find it for a node number of the table.
        free->node = VELTO_NO_NODE;
        ++hostedSlaves;
        ++users;
        // The same rule as in RegisterUser: one participant is enough with the bus running, two
        // are needed without it.
        if ((users > 1 && offlineSeen && !interfaceRunning) || (users >= 1 && interfaceRunning))
            NoticeLocal(VeltoRouterChangeSig::NETWORK_OPEN, VELTO_NO_DESTINATION,
                        VeltoRouterChangeSig::REASON_SLAVE_REGISTERED);
        break;
    }
    case NmtRegSig::SLAVE_DEREGISTER:
        TRACE_STREAM(routerScope, 1, "RouterProc: SLAVE_DEREGISTER");
        if (slave == nullptr)
        {
            PANIC("NmtRegSig-Handler: slave deregister failed");
            break;
        }
        *slave = HostedSlave();
        --hostedSlaves;
        // Slaves and nodes share one count, so a slave that leaves can close the network for a
        // remaining node: 2 before the decrement, 1 after it.
        if (users-- == 2 && !interfaceRunning)
            NoticeLocal(VeltoRouterChangeSig::NETWORK_CLOSED, VELTO_NO_DESTINATION,
                        VeltoRouterChangeSig::REASON_SLAVE_DEREGISTERED);
        break;
    case NmtRegSig::SLAVE_CONNECT:
        TRACE_STREAM(routerScope, 1, "RouterProc: SLAVE_CONNECT");
        if (slave == nullptr)
        {
            PANIC("NmtRegSig-Handler: slave connect falied");
            break;
        }
        // The number is kept in the slave table alone; the node table is not touched. Data finds
        // the slave through SlaveWithNumber.
        slave->node = node;
        NoticeReceive(VeltoRouterChangeSig::NODE_ADDED, node);
        break;
    case NmtRegSig::SLAVE_DISCONNECT:
        TRACE_STREAM(routerScope, 1, "RouterProc: SLAVE_DISCONNECT");
        if (slave == nullptr)
        {
            PANIC("NmtRegSig-Handler: slave disconnect failed");
            break;
        }
        if (slave->node != node)
            PANIC("NmtRegSig-Handler: slave disconnect: wrong node number");
        slave->node = VELTO_NO_NODE;
        NoticeReceive(VeltoRouterChangeSig::NODE_REMOVED, node);
        NoticeTransmit(VeltoRouterChangeSig::NODE_REMOVED, node);
        break;
    default:
        break;
    }
}

// ---- tick ----

void VeltoRouterProc::Tick()
{
    // The steps build on each other: latency is measured on every tick, then ticks that come too
    // close are dropped, then the bus state is followed, and last the remote nodes age.
    const uint32_t now = OSUtil::GetMsTicks();
    if (tickSeen)
    {
        // How far the distance between two ticks is from the set period, early or late. With a
        // period of 10 ms, ticks at 1000 and 1025 give 15, and ticks at 1000 and 1005 give 5. The
        // 64-bit signed value keeps an early tick from wrapping to a huge number.
        const int64_t deviation = std::llabs(static_cast<int64_t>(now) - lastTick - VeltoTiming::Tick());
        if (deviation > maxLatency)
        {
            maxLatency = static_cast<uint32_t>(deviation);
            TRACE_STREAM(routerScope, 1, "new latency maximum : " << maxLatency << " ms");
            // A limit of 0 means that none is set. The check stands inside the new maximum, so a
            // panic comes only when the maximum grows.
            if (latencyLimit != 0 && maxLatency > latencyLimit)
                PANIC(TraceFormat("max latency : %d", static_cast<int>(maxLatency)).c_str());
        }
    }
    // The first tick has no predecessor to be measured against, so it only sets the mark.
    tickSeen = true;
    lastTick = now;
    // Ticks that piled up while the thread was held arrive in a burst; the first is handled and
    // those within the flood time after it are dropped. The mark moves only for handled ticks, so
    // a long burst still lets one through each time the flood time has passed.
    if (VeltoTiming::Elapsed(now, lastProcessedTick) < VeltoTiming::Flood())
    {
        TRACE_STREAM(routerScope, 1, "RouterProc: TimeOverSignal flood, last: " << lastProcessedTick << " act: " << now);
        return;
    }
    lastProcessedTick = now;

    // Read once, so that the three checks below judge the same state.
    const int state = busInterface->GetState();
    if (state == VeltoIf::STATE_ONLINE && !interfaceRunning)
    {
        // Has to be set before the notices: NoticeLocal marks the numbers as taken off the bus if
        // it opens the network while this is still false.
        interfaceRunning = true;
        // Numbers that the local nodes took among themselves may be other nodes' on the bus: they give
        // them up and ask the bus, before anything of theirs has gone out.
        if (numbersOffBus)
        {
            for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
                if ((nodes[node].status & STATUS_LOCAL) != 0)
                    FreeLocal(node);
            // Closed goes out before the open notice below, so that the local nodes leave the old
            // network first and then join the one on the bus.
            NoticeLocal(VeltoRouterChangeSig::NETWORK_CLOSED, VELTO_NO_DESTINATION,
                        VeltoRouterChangeSig::REASON_BUS_ONLINE);
            numbersOffBus = false;
        }
        // The network opens whenever a local participant waits for it, however many there are.
        if (users >= 1)
            NoticeLocal(VeltoRouterChangeSig::NETWORK_OPEN, VELTO_NO_DESTINATION,
                        VeltoRouterChangeSig::REASON_BUS_ONLINE);
    }
    if (state == VeltoIf::STATE_OFFLINE && !offlineSeen)
    {
        if (users > 1)
            NoticeLocal(VeltoRouterChangeSig::NETWORK_OPEN, VELTO_NO_DESTINATION,
                        VeltoRouterChangeSig::REASON_BUS_OFFLINE);
        // Stays set for the life of the router, so this step runs once. Later participants get
        // their open notice from their own registration.
        offlineSeen = true;
    }
    if (state != VeltoIf::STATE_ONLINE && interfaceRunning)
    {
        // One notice stands for all remote nodes; the entries freed below bring no lost notice of
        // their own. Local entries stay, so the local nodes can go on with each other.
        NoticeReceive(VeltoRouterChangeSig::BUS_LOST, VELTO_NO_DESTINATION);
        NoticeTransmit(VeltoRouterChangeSig::BUS_LOST, VELTO_NO_DESTINATION);
        for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
            if ((nodes[node].status & STATUS_LOCAL) == 0)
                FreeEntry(node);
        // A single participant has nobody left to talk to. With two or more, the network among
        // them stays open and no closed notice is sent.
        if (users == 1)
            NoticeLocal(VeltoRouterChangeSig::NETWORK_CLOSED, VELTO_NO_DESTINATION,
                        VeltoRouterChangeSig::REASON_BUS_LEFT_ONLINE);
        interfaceRunning = false;
    }
    // Runs once per window, however short the tick is. Power control follows the ageing, so that a
    // node just dropped no longer counts in the choice.
    if (VeltoTiming::Elapsed(now, lastLifeTick) >= VeltoTiming::Window())
    {
        lastLifeTick = now;
        LifeTick();
        if (autoPower)
            PowerControl();
    }
}

void VeltoRouterProc::LifeTick()
{
    for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
    {
        NodeEntry& entry = nodes[node];
        // Local entries do not age; they go by disconnect or when the bus comes online.
        if (entry.status == 0 || (entry.status & STATUS_LOCAL) != 0)
            continue;
        // The check before the decrement keeps a counter that is already 0 from wrapping.
        if (entry.lifeCounter > 0)
            --entry.lifeCounter;
        if (entry.lifeCounter > 0)
            continue;
        if ((entry.status & STATUS_ACTIVE) != 0)
        {
            TRACE_STREAM(routerScope, 1, "RouterProc: node # " << node << " has gone !");
            // The entry is cleared before the notice goes out, so that Data already drops
            // transfers to this number.
            FreeEntry(node);
            NoticeLost(node);
        }
        else
        {
            // The node was never active, so Data sent nothing to it and its end needs no notice.
            TRACE_STREAM(routerScope, 1, "RouterProc: node # " << node << " gone before active !");
            FreeEntry(node);
        }
    }
}

// Lets the active power node with the lowest number supply the bus. Local 2 against remote 4
// switches on here; local 4 against remote 2 switches off here. A signal goes out only when the
// state changes.
void VeltoRouterProc::PowerControl()
{
    uint32_t lowestLocal = NO_NUMBER;
    uint32_t lowestRemote = NO_NUMBER;
    for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
    {
        const NodeEntry& entry = nodes[node];
        if ((entry.status & STATUS_ACTIVE) == 0 || (entry.attributes & ATTRIBUTE_POWER) == 0)
            continue;
        // The reference picks which of the two minimums this entry can lower.
        uint32_t& lowest = (entry.status & STATUS_LOCAL) != 0 ? lowestLocal : lowestRemote;
        if (node < lowest)
            lowest = node;
    }
    // Without a remote power node the power is on here, even if no local node has the attribute.
    // With a remote one and no local one, the local value stays at 31, loses the comparison, and
    // the power goes off.
    if (lowestRemote == NO_NUMBER || lowestLocal < lowestRemote)
    {
        if (powerOn)
            return;
        OSUtil::Send(new VeltoPowerSig(1), powerPid);
        powerOn = true;
        if (lowestRemote == NO_NUMBER)
            TRACE_STREAM(routerScope, 1, "RouterProc: switch power on, no remote power nodes");
        else
            TRACE_STREAM(routerScope, 1, "RouterProc: switch power on, lL=" << lowestLocal << "lR=" << lowestRemote);
    }
    else if (powerOn)
    {
        OSUtil::Send(new VeltoPowerSig(0), powerPid);
        powerOn = false;
        TRACE_STREAM(routerScope, 1, "RouterProc: switch power off, lL=" << lowestLocal << "lR=" << lowestRemote);
    }
}

// ---- network-management messages ----

bool VeltoRouterProc::InTable(uint32_t node, const char* what) const
{
    // Node numbers in messages come from outside and index the table, so handlers call this before
    // they touch an entry.
    if (node < VELTO_NODE_COUNT)
        return true;
    TRACE_STREAM(routerScope, 1, "RouterProc: " << what << " of node # " << node << " out of range, dropped");
    return false;
}

void VeltoRouterProc::Alive(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender)
{
    auto& alive = static_cast<AliveMessageSig&>(*signal);
    const uint32_t node = alive.GetNode();
    if (!fromBus)
    {
        // A local alive message changes nothing in the table: the entry was filled when the node
        // connected.
        TRACE_STREAM(routerScope, 1, "RouterProc: got local AM from node " << std::hex << node);
        if (!DroppedAsGivenUp(*signal, sender))
            Distribute(std::move(signal), false, sender);
        return;
    }
    TRACE_STREAM(routerScope, 1, "RouterProc: got remote AM");
    if (!InTable(node, "AM"))
        return;
    NodeEntry& entry = nodes[node];
    if ((entry.status & STATUS_LOCAL) != 0)
    {
        TRACE_STREAM(routerScope, 1, "AliveMsg - # " << node << " duplicate - remote " << alive.GetUniqueId()
                                                     << " - local " << entry.type << ":" << entry.serial);
        // With the local node's own unique id it is the local node's message come back, or a node of its
        // identity: restarting every node would give the number up to it. The local node answers it.
        if (alive.GetUniqueId() == entry.uniqueId)
            ToLocal(entry.localPid, signal.release());
        else
            RestartAll();
        return;
    }
    // The number has passed to another node: what the entry knows belongs to the one before, whether or
    // not it was active, so that the new holder's identity is taken.
    if (NodeHolder(entry.status, entry.uniqueId, entry.type, entry.serial).HeldByOther(alive.GetUniqueId()))
    {
        TRACE_STREAM(routerScope, 1, "RouterProc: node # " << node << " changed unique id !");
        // Has to be read before FreeEntry, which clears the status.
        const bool wasActive = (entry.status & STATUS_ACTIVE) != 0;
        // The entry is overwritten in place, so the reference stays valid and the block below
        // fills it for the new holder.
        FreeEntry(node);
        if (wasActive)
            NoticeLost(node);
    }
    // Only the first compatible alive message of a holder fills the entry; later ones just reload
    // the life counter. A node with a protocol mismatch does not get the alive bit, so its data is
    // taken again with each message, and it stays inactive.
    if ((entry.status & STATUS_ALIVE) == 0)
    {
        entry.uniqueId = alive.GetUniqueId();
        entry.attributes = alive.GetAttributes();
        entry.extension = alive.GetExtension();
        if ((entry.extension & AliveMessageSig::COMPATIBLE) != 0)
        {
            TRACE_STREAM(routerScope, 1, "RouterProc: node # " << node << " alive");
            entry.status |= STATUS_ALIVE;
            // Nothing more will come from a node without the identity attribute, so it counts as
            // identified. Attributes 0x0008 make the node active here; 0x0088 leave it waiting for
            // its identity message.
            if ((entry.attributes & ATTRIBUTE_IDENTITY) == 0)
                entry.status |= STATUS_IDENTIFIED;
            if ((entry.status & (STATUS_ALIVE | STATUS_IDENTIFIED)) == (STATUS_ALIVE | STATUS_IDENTIFIED))
                entry.status |= STATUS_ACTIVE;
        }
        else
        {
            TRACE_STREAM(routerScope, 1, "RouterProc: node # " << node << " protocol mismatch !");
            entry.status |= STATUS_MISMATCH;
        }
    }
    // Reloaded for mismatched nodes too, so that they stay in the list for as long as they send.
    entry.lifeCounter = LIFE_COUNTER;
    Distribute(std::move(signal), true, sender);
}

void VeltoRouterProc::Identity(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender)
{
    auto& identity = static_cast<IdentityMessageSig&>(*signal);
    const uint32_t node = identity.GetNode();
    if (!fromBus)
    {
        TRACE_STREAM(routerScope, 1, "RouterProc: got local IM from node " << std::hex << node);
        if (!DroppedAsGivenUp(*signal, sender))
            Distribute(std::move(signal), false, sender);
        return;
    }
    TRACE_STREAM(routerScope, 1, "RouterProc: got remote IM");
    if (!InTable(node, "IM"))
        return;
    NodeEntry& entry = nodes[node];
    if ((entry.status & STATUS_LOCAL) != 0)
    {
        TRACE_STREAM(routerScope, 1, "IdentityMsg - # " << node << " duplicate - remote " << identity.GetTypeText()
                                                        << ":" << identity.GetSerialText() << " - local "
                                                        << entry.type << ":" << entry.serial);
        // The local node's own identity: its message come back, which tells nothing new.
        if (identity.GetTypeText() != entry.type || identity.GetSerialText() != entry.serial)
            RestartAll();
        return;
    }
    // A former holder's identity gives way to the holder's own; the node is the same, nothing is lost.
    if (NodeHolder(entry.status, entry.uniqueId, entry.type, entry.serial)
            .TakesIdentity(identity.GetTypeText(), identity.GetSerialText()))
    {
        TRACE_STREAM(routerScope, 1, "RouterProc: node # " << node << " identified");
        // An identity after the alive message makes the node active here. One that comes first
        // only leaves the identified bit, and the check in Alive does the rest.
        entry.status |= STATUS_IDENTIFIED;
        entry.type = identity.GetTypeText();
        entry.serial = identity.GetSerialText();
        if ((entry.status & STATUS_ALIVE) != 0)
            entry.status |= STATUS_ACTIVE;
    }
    // An identity message counts as a sign of life, even if it brought nothing new.
    entry.lifeCounter = LIFE_COUNTER;
    Distribute(std::move(signal), true, sender);
}

void VeltoRouterProc::NodeRequest(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender)
{
    auto& request = static_cast<NodeNumberReqSig&>(*signal);
    if (fromBus)
    {
        TRACE_STREAM(routerScope, 1, "RouterProc: got remote NNR");
        for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
        {
            NodeEntry& entry = nodes[node];
            // An active remote node that asks for a number has lost the one it had, so its old
            // entry no longer holds. It is known by its unique id, since the request comes from a
            // node without a number.
            if ((entry.status & STATUS_ACTIVE) != 0 && (entry.status & STATUS_LOCAL) == 0 &&
                entry.uniqueId == request.GetUniqueId() && (request.GetAttributes() & ATTRIBUTE_RESTARTS) != 0)
            {
                TRACE_STREAM(routerScope, 1, "RouterProc: node # " << node << " restarted !");
                entry.status = 0;
                // Sent before the request is passed on below, so the loss of the old number is
                // announced ahead of the new request.
                NoticeLost(node);
                break;
            }
        }
    }
    else
        TRACE_STREAM(routerScope, 1, "RouterProc: got local NNR");
    Distribute(std::move(signal), fromBus, sender);
}

void VeltoRouterProc::Bibop(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender)
{
    if (!fromBus)
    {
        // Only the latest requester is remembered: a second request before the answer replaces the
        // first.
        bibopRequester = sender;
        SendOut(std::move(signal));
        return;
    }
    TRACE_STREAM(routerScope, 1, "RouterProc: got Bibop msg");
    // The answer goes to the requester once, and then the place is cleared; a message that nobody
    // waits for ends here.
    if (bibopRequester != -1)
    {
        ToLocal(bibopRequester, signal.release());
        bibopRequester = -1;
    }
}

// ---- data, queries and answers ----

void VeltoRouterProc::Data(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender)
{
    // Traced before any check, so that transfers dropped below show up in the trace as well.
    TraceRoute(*signal, fromBus);
    if (!fromBus && DroppedAsGivenUp(*signal, sender))
        return;
    const uint32_t destination = signal->GetDestination();
    // No destination means everyone: all local nodes but the sender, and the bus if the transfer
    // is local.
    if (destination == VELTO_NO_DESTINATION)
    {
        Distribute(std::move(signal), fromBus, sender);
        return;
    }
    if (!InTable(destination, "transfer to destination"))
        return;
    const NodeEntry& entry = nodes[destination];
    // No active node has this number, so the transfer ends here without a notice to the sender.
    if ((entry.status & STATUS_ACTIVE) == 0)
        return;
    const uint32_t channel = signal->GetChannel();
    const uint32_t source = signal->GetNode();
    if ((entry.status & STATUS_LOCAL) != 0)
    {
        if (channel == VELTO_CH_HTS)
        {
            // On this channel the number can belong to a slave hosted here, which is served by its
            // own process and not by the node that holds the entry. If no slave has it, the
            // transfer goes to the bus.
            if (HostedSlave* slave = SlaveWithNumber(destination))
                OSUtil::Send(signal.release(), slave->pid);
            else
                SendOut(std::move(signal));
            return;
        }
        // A sender that numbers its remote channels 3 and 6 reaches the local node on 8 and 9.
        if (source < VELTO_NODE_COUNT && (nodes[source].attributes & ATTRIBUTE_REMOTE_CHANNELS_3_6) != 0)
        {
            // CMC becomes REM and TVK_ALT becomes TVK. The sending branch at the end makes the
            // opposite change, so the local nodes know one numbering only.
            if (channel == VELTO_CH_CMC)
                signal->SetChannel(VELTO_CH_REM);
            else if (channel == VELTO_CH_TVK_ALT)
                signal->SetChannel(VELTO_CH_TVK);
        }
        ToLocal(entry.localPid, signal.release());
        return;
    }
    // The entry is remote, but a slave hosted here may go by that number and then gets the
    // transfer directly. If there is none, a transfer from the bus is dropped, while one from a
    // local sender is an error.
    if (channel == VELTO_CH_HTS)
    {
        if (HostedSlave* slave = SlaveWithNumber(destination))
            OSUtil::Send(signal.release(), slave->pid);
        else if (fromBus)
            TRACE_STREAM(routerScope, 1, "RouterProc: HTS xfer for a remote node from the bus, dropped");
        else
            PANIC("DataSig-Handler: HTS xfer - slave not found");
        return;
    }
    // Both ends are on the bus, so the receiver already has it there; sending it out again would
    // double it.
    if (fromBus)
        return;
    // The change is made only for transfers to a single node; a transfer to everyone leaves with
    // the channel the sender gave it.
    if ((entry.attributes & ATTRIBUTE_REMOTE_CHANNELS_3_6) != 0)
    {
        if (channel == VELTO_CH_REM)
            signal->SetChannel(VELTO_CH_CMC);
        else if (channel == VELTO_CH_TVK)
            signal->SetChannel(VELTO_CH_TVK_ALT);
    }
    SendOut(std::move(signal));
}

void VeltoRouterProc::Query(SignalHandle<VeltoSig> signal, bool fromBus)
{
    // Only queries from local senders are handled: hosted slaves get a copy each and the original
    // goes out to the bus.
    if (fromBus)
        return;
    for (const HostedSlave& slave : slaves)
        if (slave.pid != -1)
            if (VeltoSig* copy = signal->Duplicate())
                OSUtil::Send(copy, slave.pid);
    SendOut(std::move(signal));
}

void VeltoRouterProc::Answer(SignalHandle<VeltoSig> signal, bool fromBus)
{
    // With a slave administration set, it gets the answers from both sides, and those of local
    // slaves go to the bus as a copy as well. Without one, local answers only go out and answers
    // from the bus end here.
    if (slaveAdminPid != -1)
    {
        if (!fromBus)
            if (VeltoSig* copy = signal->Duplicate())
                SendOut(SignalHandle<VeltoSig>(copy));
        OSUtil::Send(signal.release(), slaveAdminPid);
        return;
    }
    if (!fromBus)
        SendOut(std::move(signal));
}

// ---- helpers ----

// A local node's message (a transfer, its alive or identity message) that it sent before it learnt that
// its number was given up (the notice and the message crossed): under that number it would reach the
// other nodes as another's, or as no one's, and a node of the bus would answer it.
bool VeltoRouterProc::DroppedAsGivenUp(const VeltoSig& message, int32_t sender) const
{
    // Slave transfers and senders that are not registered as nodes, such as hosted slaves, hold no
    // number in the table, so there is nothing to check them against.
    if (message.GetChannel() == VELTO_CH_HTS ||
        std::find(std::begin(localRegistrations), std::end(localRegistrations), sender) == std::end(localRegistrations))
        return false;
    const uint32_t source = message.GetNode();
    // The number must be local and still held by this very sender. If a node gave up number 4 and
    // its message with source 4 arrives afterwards, the entry is empty or belongs to another, and
    // the message is dropped.
    if (source < VELTO_NODE_COUNT && (nodes[source].status & STATUS_LOCAL) != 0 && nodes[source].localPid == sender)
        return false;
    TRACE_STREAM(routerScope, 1, "RouterProc: message of node # " << source << " that its sender no longer holds, dropped");
    return true;
}

void VeltoRouterProc::Distribute(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender)
{
    // Each receiver gets a copy of its own, since delivery gives the signal away. A local sender
    // is left out so that its message does not come back to it; a message from the bus goes to
    // every registered node.
    for (int32_t pid : localRegistrations)
        if (pid != -1 && (fromBus || pid != sender))
            if (VeltoSig* copy = signal->Duplicate())
                ToLocal(pid, copy);
    if (!fromBus)
        SendOut(std::move(signal));
}

void VeltoRouterProc::SendOut(SignalHandle<VeltoSig> signal)
{
    // A bus that is online again goes on before the next tick marks the interface running: what the
    // local nodes send on its first messages (their identity among it, which they send only once) goes out.
    // Numbers decided without the bus never go onto it: they are given up at the next tick.
    if (!interfaceRunning && (busInterface->GetBusState() != VeltoIf::STATE_ONLINE || numbersOffBus))
    {
        TRACE_STREAM(routerScope, 1, "RouterProc: IF not running, deleting xfer !");
        return;
    }
    ToTransmit(signal.release());
}

// With no sender to leave out, the restart reaches every registered local node, and it goes to the
// bus if SendOut lets it through.
void VeltoRouterProc::RestartAll()
{
    Distribute(SignalHandle<VeltoSig>(new NodeControlSig(128, 128, NodeControlSig::CONTROL_RESTART, 0)), false, -1);
}

void VeltoRouterProc::NoticeLocal(uint32_t kind, uint32_t node, uint32_t reason)
{
    // Opening the network without the bus makes the local nodes share out numbers among
    // themselves, so from this moment the numbers count as taken off the bus.
    if (kind == VeltoRouterChangeSig::NETWORK_OPEN && !interfaceRunning)
        numbersOffBus = true;
    // Every receiver gets a newly made signal, since sending gives it away.
    for (int32_t pid : localRegistrations)
        if (pid != -1)
            ToLocal(pid, new VeltoRouterChangeSig(kind, node, reason));
    if (hostedSlaves > 0)
        for (const HostedSlave& slave : slaves)
            if (slave.pid != -1)
                OSUtil::Send(new VeltoRouterChangeSig(kind, node, reason), slave.pid);
}

void VeltoRouterProc::NoticeReceive(uint32_t kind, uint32_t node)
{
    // The request goes first, so that every time the receive process turns to its signals for one, the
    // notice is there or on its way.
    busInterface->WakeReceiver();
    OSUtil::Send(new VeltoRouterChangeSig(kind, node, 0), receivePid);
}

// Takes the way of the outgoing messages but skips the bus check of SendOut, so that the notice of
// a lost bus gets through when the bus is gone.
void VeltoRouterProc::NoticeTransmit(uint32_t kind, uint32_t node)
{
    ToTransmit(new VeltoRouterChangeSig(kind, node, 0));
}

// Uses the transmitter directly if there is one, and otherwise the signal queue of the transmit
// process. The caller gives the signal away in both cases.
void VeltoRouterProc::ToTransmit(SigBase* signal)
{
    if (transmitter != nullptr)
        transmitter->Deliver(signal);
    else
        OSUtil::Send(signal, transmitPid);
}

void VeltoRouterProc::ToLocal(int32_t pid, SigBase* signal)
{
    // A registered node is reached through the delivery kept in its slot. A process without one,
    // such as a requester that is not registered, gets an ordinary signal.
    for (uint32_t slot = 0; slot < VELTO_NODE_COUNT; ++slot)
        if (localRegistrations[slot] == pid && localDeliveries[slot])
        {
            localDeliveries[slot]->Deliver(pid, signal);
            return;
        }
    OSUtil::Send(signal, pid);
}

// For remote nodes that vanished, restarted or gave way to another holder; a local number that is
// given up is announced as removed.
void VeltoRouterProc::NoticeLost(uint32_t node)
{
    NoticeReceive(VeltoRouterChangeSig::NODE_LOST, node);
    NoticeTransmit(VeltoRouterChangeSig::NODE_LOST, node);
}

// Empties the entry without telling anyone. Callers that owe the other processes a notice send it
// themselves, as FreeLocal does.
void VeltoRouterProc::FreeEntry(uint32_t node)
{
    nodes[node] = NodeEntry();
}

void VeltoRouterProc::FreeLocal(uint32_t node)
{
    FreeEntry(node);
    NoticeReceive(VeltoRouterChangeSig::NODE_REMOVED, node);
    NoticeTransmit(VeltoRouterChangeSig::NODE_REMOVED, node);
}

// Called with -1 this finds a free entry, which SLAVE_REGISTER relies on.
VeltoRouterProc::HostedSlave* VeltoRouterProc::SlaveOf(int32_t pid)
{
    for (HostedSlave& slave : slaves)
        if (slave.pid == pid)
            return &slave;
    return nullptr;
}

VeltoRouterProc::HostedSlave* VeltoRouterProc::SlaveWithNumber(uint32_t node)
{
    // Saves the search on each slave transfer when nothing is hosted here.
    if (hostedSlaves == 0)
        return nullptr;
    for (HostedSlave& slave : slaves)
        if (slave.pid != -1 && slave.node == node)
            return &slave;
    return nullptr;
}

void VeltoRouterProc::TraceRoute(const VeltoSig& transfer, bool fromBus) const
{
    // Checked first, since this runs for every transfer and the clock and the text cost time.
    if (!TraceScopeWantsLevel(routeScope, TRACE_LEVEL_BIT(1)))
        return;
    uint32_t microseconds = 0;
    const uint32_t ms = OSUtil::GetMsTicks(&microseconds);
    const uint32_t destination = transfer.GetDestination();
    // The mark stays for a destination that is out of range or not active. A star means everyone,
    // L a local node, and R a remote node or a transfer on the slave channel.
    const char* where = "?? ";
    if (destination == VELTO_NO_DESTINATION)
        where = "* ";
    else if (destination < VELTO_NODE_COUNT && (nodes[destination].status & STATUS_ACTIVE) != 0)
        where = (nodes[destination].status & STATUS_LOCAL) != 0 && transfer.GetChannel() != VELTO_CH_HTS ? "L " : "R ";
    // The time is printed as seconds, milliseconds and microseconds: 12345 ms and 67 microseconds
    // give 12.345.067. The letter after it tells whether the transfer came from the bus (R) or
    // from a local sender (L).
    TRACE_STREAM(routeScope, 1, TraceFormat("%d.%03d.%03d %s", static_cast<int>(ms / 1000), static_cast<int>(ms % 1000),
                                             static_cast<int>(microseconds), fromBus ? "R" : "L")
                                     << where << transfer.ToString());
}

// ---- debug shell ----

void VeltoRouterProc::Diagnosis(VeltoDiagnosisSig& request)
{
    switch (request.GetRequest())
    {
    case VeltoDiagnosisSig::LIST:
        List(request);
        break;
    case VeltoDiagnosisSig::LATENCY:
        request.AddLine("maximum latency : " + std::to_string(maxLatency) + " ms");
        // Without a value the limit stays as it is.
        if (request.HasValue())
            latencyLimit = request.GetValue();
        // Measuring starts afresh, so the next deviation counts as a new maximum and is checked
        // against the limit just set.
        maxLatency = 0;
        break;
    case VeltoDiagnosisSig::POWER:
        powerOn = request.GetValue() != 0;
        OSUtil::Send(new VeltoPowerSig(powerOn ? 1 : 0), powerPid);
        // Otherwise PowerControl could undo the manual choice at the next life tick. It stays off
        // until SetPowerPid is called again.
        autoPower = false;
        break;
    case VeltoDiagnosisSig::DISABLE_HOSTING:
        // Answers from local slaves then go to the bus only, and answers from the bus are dropped.
        // Slaves already registered stay in the table.
        slaveAdminPid = -1;
        break;
    }
}

void VeltoRouterProc::List(VeltoDiagnosisSig& answer) const
{
    const std::string rule(58, '-');
    answer.AddLine(powerOn ? "CAN Power:         ON" : "CAN Power:        OFF");
    for (const char* line : {"   ", "Router List", "Local Nodes:", "PID, Status, NodeNo, Type, SerNo, DevAttr, UniqueID"})
        answer.AddLine(line);
    answer.AddLine(rule);
    for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
    {
        const NodeEntry& entry = nodes[node];
        // Local entries are active from their connect on, so this lists every local node that
        // holds a number.
        if ((entry.status & STATUS_ACTIVE) != 0 && (entry.status & STATUS_LOCAL) != 0)
            answer.AddLine(TraceFormat("0x%06X, 0x%02X, %2u, %s, %s, 0x%04X, 0x%08X",
                                       static_cast<unsigned>(entry.localPid), entry.status, node, entry.type.c_str(),
                                       entry.serial.c_str(), entry.attributes, entry.uniqueId));
    }
    for (const char* line : {"   ", "Remote Nodes:", "Status, NodeNo, Type, SerNo, DevAttr, UniqueID, ProtoExt"})
        answer.AddLine(line);
    answer.AddLine(rule);
    for (uint32_t node = 0; node < VELTO_NODE_COUNT; ++node)
    {
        const NodeEntry& entry = nodes[node];
        // Shows remote entries in any state, so nodes still waiting for their identity and nodes
        // with a protocol mismatch can be seen too; the status column tells them apart.
        if (entry.status != 0 && (entry.status & STATUS_LOCAL) == 0)
            answer.AddLine(TraceFormat("0x%02X, %2u, %s, %s, 0x%04X, 0x%08X, 0x%02X", entry.status, node,
                                       entry.type.c_str(), entry.serial.c_str(), entry.attributes, entry.uniqueId,
                                       entry.extension));
    }
    for (const char* line : {"   ", "Local Slaves:", "PID, NodeNo"})
        answer.AddLine(line);
    answer.AddLine(rule);
    for (const HostedSlave& slave : slaves)
    {
        if (slave.pid == -1)
            continue;
        // A registered slave that has not connected has no number yet and is shown with a dash.
        if (slave.node == VELTO_NO_NODE)
            answer.AddLine(TraceFormat("0x%06X,  -", static_cast<unsigned>(slave.pid)));
        else
            answer.AddLine(TraceFormat("0x%06X, %2u ", static_cast<unsigned>(slave.pid), slave.node));
    }
}
