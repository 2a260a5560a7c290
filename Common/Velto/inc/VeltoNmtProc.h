#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "IdentityClaim.h"
#include "InlineDelivery.h"
#include "RunnableObject.h"
#include "SignalHandle.h"
#include "VeltoMessage.h"

class AliveMessageSig;
class IdentityMessageSig;
class IntervalTimer;
class NodeControlSig;
class NodeNumberAssignSig;
class NodeNumberReqSig;
class SlaveNodeNumberSig;
class VeltoDiagnosisSig;
class VeltoClientDataSig;
class VeltoClientRegSig;
class VeltoRouterChangeSig;
class VeltoRouterDataSig;
class VeltoRouterProc;
class VeltoSig;

// The network management of one firmware block: it obtains a node number for its block by request and
// assignment, keeps the life list of every node on the bus, announces its own node with alive and
// identity messages, acts as network manager when it has the lowest number among the nodes that may
// manage, tells its registered clients of connection and node changes, and carries their data to and
// from the router, through which all its bus traffic goes.
//
// Every instance records itself under the block that constructs it, so that the debug shell finds the
// network management of a block.
//
// Threads: the life list and the flags belong to the process's own thread, or to the router's or the
// receive process's thread while a signal of the router is handled there (InlineDelivery); Setup,
// SetRouter and DeclareDeviceAttribute run before it starts (declarations later are reported);
// PidOfBlock and DeliveryOf on any.
class VeltoNmtProc : public RunnableObject
{
public:
    // States.
    static constexpr uint8_t NOT_CONNECTED = 0;
    static constexpr uint8_t MUST_SEND_NNR = 1;
    static constexpr uint8_t NNR_SENT = 2;
    static constexpr uint8_t WAITING_FOR_RESPONSES = 3;
    static constexpr uint8_t WAITING_FOR_SLAVE = 4;
    static constexpr uint8_t NN_ASSIGNED = 5;
    static constexpr uint8_t CONNECTED = 6;

    // Notice kinds for the clients.
    static constexpr uint32_t NOTICE_CONNECTED = 0;
    static constexpr uint32_t NOTICE_DISCONNECTED = 1;
    static constexpr uint32_t NOTICE_NEW_NODE = 2;
    static constexpr uint32_t NOTICE_NODE_GONE = 3;

    // Life-list status bits.
    static constexpr uint8_t STATUS_RESERVED = 0x01;
    static constexpr uint8_t STATUS_ALIVE = 0x02;
    static constexpr uint8_t STATUS_IDENTIFIED = 0x04;
    static constexpr uint8_t STATUS_ACTIVE = 0x08;
    static constexpr uint8_t STATUS_MISMATCH = 0x10;

    struct LifeEntry
    {
        uint16_t attributes = 0;
        uint32_t uniqueId = 0;
        uint8_t lifeCounter = 0;
        uint8_t extension = 0;
        uint8_t status = 0;
        std::string type;
        std::string serial;
    };

    VeltoNmtProc();
    ~VeltoNmtProc() override;

    // The pid of the running network-management process of the block; -1 when the block has none.
    static int32_t PidOfBlock(int32_t block);

    // The delivery of the running network-management process of pid, through which the router hands it
    // its signals; none when pid is not one.
    static std::shared_ptr<InlineDelivery> DeliveryOf(int32_t pid);

    void Setup(int32_t routerPid, bool hostsSlaves);
    // Before the process starts: the router of the router pid, to which the process then hands its
    // signals by Deliver (none: by the queue).
    void SetRouter(VeltoRouterProc* process) { router = process; }
    void DeclareDeviceAttribute(uint16_t bits);

    // Starts the tick timer; finds the slave administration when the block hosts slaves.
    void onThreadStart() override;
    // Leaves the network and frees the client registrations.
    void onThreadEnd() override;
    // Routes the signal; then, while a watch that the handlers set runs, the next signals of the queue
    // as soon as they come.
    int route(SigBase* signal) override;
    // The handler under the delivery's lock.
    int dispatchSignal(SigBase* signal) override;
    void sigHandler(SigBase* signal) override;

private:
    void Tick();
    void LifeTick(uint32_t now);
    void Connect(uint32_t now);
    void NodeRequest(const NodeNumberReqSig& request);
    void NodeAssign(const NodeNumberAssignSig& assignment);
    void Alive(const AliveMessageSig& alive);
    void Identity(const IdentityMessageSig& identity);
    void NodeControl(const NodeControlSig& control);
    void Start();
    void ClientRegistration(SignalHandle<VeltoClientRegSig> registration);
    void ClientDataOut(SignalHandle<VeltoClientDataSig> data);
    void ClientDataIn(const VeltoRouterDataSig& transfer);
    // Lets the process's own thread watch its queue for ns from now, instead of sleeping, unless it
    // watches longer already.
    void WatchFor(uint64_t ns);
    // One look of the watch: routes the next signal of the queue of process (1), or finds none (0).
    static int RouteNext(void* process);
    void RouterChange(const VeltoRouterChangeSig& change);
    void SlaveReady(const SlaveNodeNumberSig& ready);
    void Restart(uint32_t reason);
    // Another node on the bus holds this node's identity (report: the text of the finding; node: the
    // number it came under, 64 for a request). The finding is reported, once a response window for each
    // text, and never ends the program: a connected node keeps its place and tells the other one at once
    // whose identity it is; a node still on its way to a number leaves the bus, and so does one that has
    // just connected when a connected node of its identity answers it under a number it never held, once
    // that node's claim stands (its alive and identity messages both came): a single message of the own
    // identity is taken for one of the node's own come back.
    void IdenticalNode(const std::string& report, uint32_t node);
    // The finding's trace line and report, unless the same text went out within the last response window.
    void ReportIdentical(const std::string& report, uint32_t now);
    // The node takes part in nothing on the bus, the life list empties; the module runs on without it
    // while the node of its identity is there.
    void LeaveBus();
    // Off the bus, the node hears only what tells whether the node of its identity is still there.
    void HearWhileOff(SigBase& signal);
    // Off the bus: once the node of its identity has been silent as long as the life list waits for any
    // node, the node asks for a number again.
    void RejoinWhenAlone(uint32_t now);
    // Disconnects from the router when connected, tells the clients that every active node and the own
    // one are gone, and empties the life list.
    void GiveUpNumber(uint32_t reason);

    void SendAlive();
    void SendIdentity();
    void ToRouter(SigBase* signal) const;
    // Marks every alive and identified entry (all with 128) active and tells the clients.
    void ReportActive(uint32_t node);
    void Notice(uint32_t kind, uint32_t node, uint32_t reason);
    bool IsConnected() const { return state == CONNECTED; }
    // The debug shell's state dump.
    void Dump(VeltoDiagnosisSig& answer) const;

    uint8_t state;
    int32_t routerPid;
    int32_t slaveAdminPid;
    IntervalTimer* timer;
    uint32_t ownNode;
    LifeEntry lifeList[VELTO_NODE_COUNT];
    uint32_t lastLifeTick;
    bool lifeKeeping;
    bool amSeen;
    bool networkManager;
    uint32_t ownUniqueId;
    uint16_t ownAttributes;
    bool declarationsAllowed;
    uint8_t responseFlags;
    std::string ownType;
    std::string ownSerial;
    std::map<uint32_t, SignalHandle<VeltoClientRegSig>> clients;
    bool networkOpen;
    uint32_t restarts;
    uint32_t requestMs;
    uint32_t requestUs;
    bool deferred;
    // When the node began to defer, and the lowest unique id among the later competitors it saw.
    uint32_t deferredSince;
    uint32_t lowestCompetitor;
    bool hostsSlaves;
    // The node left the bus for a node with its identity: it takes part in nothing while that node is there.
    bool leftBus;
    // What the bus shows of a node with this node's identity.
    IdentityClaim identityClaim;
    // When each finding's text was last reported.
    std::map<std::string, uint32_t> reportedAt;
    // The number the node gave up at its last restart while it held it on the bus (64: none): messages of
    // its own identity under that number are its own, come back.
    uint32_t formerNode;
    // When the node connected (milliseconds).
    uint32_t connectedAt;
    std::atomic<int32_t> ownPid;
    VeltoRouterProc* router;
    // Its lock guards the process's state. Shared with the router, which may still hold it after the
    // process has ended (it then only queues).
    std::shared_ptr<InlineDelivery> delivery;
    // Until when (Clock::MonotonicCounter) the own thread watches; only the own thread uses it.
    uint64_t watchUntil;
};
