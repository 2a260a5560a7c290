#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "InlineDelivery.h"
#include "RunnableObject.h"
#include "SignalHandle.h"
#include "VeltoMessage.h"

class IntervalTimer;
class NmtRegSig;
class VeltoDiagnosisSig;
class VeltoIf;
class VeltoSig;
class VeltoTxProc;

// The router between the local participants of one firmware image (the network-management process of
// each block: local nodes; simulated slaves: hosted slaves) and the bus: what a participant sends is
// copied to the other participants and sent out through the transmit process; what the receive process
// takes from the bus goes to the participants it concerns. It keeps its own table of the nodes on the
// bus, detects duplicates between local and remote nodes, opens and closes the local network,
// supervises the bus interface on its tick, and decides whether this module powers the bus.
//
// Threads: the handlers run one at a time under the delivery's lock: on the process's own thread, or
// on the thread of a deliverer (the receive process, a network-management process), acting as the
// router; the setters run before it starts.
class VeltoRouterProc : public RunnableObject
{
public:
    // Node-table status bits.
    static constexpr uint8_t STATUS_ALIVE = 0x02;
    static constexpr uint8_t STATUS_IDENTIFIED = 0x04;
    static constexpr uint8_t STATUS_ACTIVE = 0x08;
    static constexpr uint8_t STATUS_MISMATCH = 0x10;
    static constexpr uint8_t STATUS_LOCAL = 0x20;
    static constexpr uint8_t STATUS_HOSTS_SLAVES = 0x40;

    VeltoRouterProc();
    ~VeltoRouterProc() override;

    // The single router; none (after the fatal error) before it is made.
    static VeltoRouterProc* GetInstance();

    // Before the process starts.
    void Init(VeltoIf* bus, int32_t receivePid, int32_t transmitPid);
    // Before the processes start: the transmit process of transmitPid, to which the router then hands
    // its signals by Deliver (none: by the queue).
    void SetTransmitter(VeltoTxProc* process) { transmitter = process; }
    // The static core sets these two in its first phase, when the bus may already hand the router
    // messages on the bus interface's thread: they take the delivery's lock, under which the handler runs.
    void SetSlaveAdminPid(int32_t pid);
    // Also switches the automatic power control on.
    void SetPowerPid(int32_t pid);
    // Milliseconds of tick latency above which the router reports a fatal error (0: no limit).
    void SetLatencyLimit(uint32_t ms) { latencyLimit = ms; }

    // Starts the tick timer and the bus interface.
    void onThreadStart() override;
    void onThreadEnd() override;
    // The handler under the delivery's lock.
    int dispatchSignal(SigBase* signal) override;
    void sigHandler(SigBase* signal) override;
    // A signal of the receive process or of a network-management process, handled at once on its
    // thread when the router idles (InlineDelivery): a transfer needs no hand-off to the router's thread.
    void Deliver(SigBase* signal);

private:
    struct NodeEntry
    {
        int32_t localPid = -1;
        uint16_t attributes = 0;
        uint32_t uniqueId = 0;
        std::string type;
        std::string serial;
        uint8_t lifeCounter = 0;
        uint8_t extension = 0;
        uint8_t status = 0;
    };
    struct HostedSlave
    {
        uint32_t node = VELTO_NO_NODE;
        int32_t pid = -1;
    };

    void Registration(const NmtRegSig& registration, int32_t sender);
    // A local node's registration in the first free slot, with the delivery of its process.
    void RegisterUser(int32_t sender, const char* failure, uint32_t reason);
    void Tick();
    void LifeTick();
    void PowerControl();
    void Alive(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender);
    void Identity(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender);
    void NodeRequest(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender);
    void Bibop(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender);
    void Data(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender);
    void Query(SignalHandle<VeltoSig> signal, bool fromBus);
    void Answer(SignalHandle<VeltoSig> signal, bool fromBus);

    // Copies to every registered local node (but the sender); the original from the bus is freed, a
    // local one sent out.
    void Distribute(SignalHandle<VeltoSig> signal, bool fromBus, int32_t sender);
    void SendOut(SignalHandle<VeltoSig> signal);
    // The restart message for every node, distributed as from a local participant.
    void RestartAll();
    void NoticeLocal(uint32_t kind, uint32_t node, uint32_t reason);
    void NoticeReceive(uint32_t kind, uint32_t node);
    void NoticeTransmit(uint32_t kind, uint32_t node);
    // A transfer or a notice for the transmit process.
    void ToTransmit(SigBase* signal);
    // A signal for a process of this image: through its delivery when it is a registered local node's.
    void ToLocal(int32_t pid, SigBase* signal);
    void NoticeLost(uint32_t node);
    void FreeEntry(uint32_t node);
    // A local node's number is free again: the receive and the transmit process are told.
    void FreeLocal(uint32_t node);
    // Whether a node number from the bus names an entry of the table; traces when it does not.
    bool InTable(uint32_t node, const char* what) const;
    bool DroppedAsGivenUp(const VeltoSig& message, int32_t sender) const;
    HostedSlave* SlaveOf(int32_t pid);
    HostedSlave* SlaveWithNumber(uint32_t node);
    void TraceRoute(const VeltoSig& transfer, bool fromBus) const;
    // The debug shell's requests: the router list, the latency, the power and the hosting switches.
    void Diagnosis(VeltoDiagnosisSig& request);
    void List(VeltoDiagnosisSig& answer) const;

    int32_t receivePid;
    int32_t transmitPid;
    VeltoTxProc* transmitter;
    int32_t slaveAdminPid;
    int32_t powerPid;
    int32_t bibopRequester;
    VeltoIf* busInterface;
    IntervalTimer* timer;
    NodeEntry nodes[VELTO_NODE_COUNT];
    int32_t localRegistrations[VELTO_NODE_COUNT];
    // The deliveries of the registered network-management processes (none: by the queue).
    std::shared_ptr<InlineDelivery> localDeliveries[VELTO_NODE_COUNT];
    HostedSlave slaves[VELTO_NODE_COUNT];
    uint8_t hostedSlaves;
    bool powerOn;
    bool autoPower;
    bool offlineSeen;
    bool interfaceRunning;
    // The local network was open, or a local node took or gave up its number, while the interface was not
    // running: the local numbers were decided without the bus.
    bool numbersOffBus;
    uint8_t users;
    bool tickSeen;
    uint32_t lastTick;
    uint32_t maxLatency;
    uint32_t latencyLimit;
    uint32_t lastProcessedTick;
    uint32_t lastLifeTick;
    // Its lock guards the router's state: the handlers run one at a time, on the router's thread or on
    // the receive process's.
    InlineDelivery delivery;
};
