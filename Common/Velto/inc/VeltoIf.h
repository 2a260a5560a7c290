#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "VeltoMessage.h"
#include "VeltoReceiveRing.h"

class DriverBase;
class VeltoCtrl;
class VeltoLanCtrl;
class VeltoRxProc;

// The one point between the bus processes and the transports: it owns the bus controller chosen for
// the run (named pipe, library functions inside the library, or a CAN controller on a board) and the
// LAN controller unless the command line holds "/NOCAP", keeps the two receive rings that the
// controllers fill (ring 1 the bus controller, ring 2 the LAN controller) and the receive process
// empties, filters inbound messages by the node numbers hosted here, and sends outbound messages on
// every transport that is online.
//
// Threads: Init and Start on the bus start-up's thread; CheckRxQueue and ReleaseRxEntry on the receive
// process only; Send on the transmit process; GetState on the router; StoreReceived, StoreLanReceived
// and the state setters on a controller's receiving thread (StoreReceived may run the receive
// process's handler there); SetLocalNode, ClearLocalNode,
// IsForLocalNode, SendTo and IsLanOnline on any.
class VeltoIf
{
public:
    static constexpr int STATE_NOT_STARTED = 0;
    static constexpr int STATE_STARTING = 1;
    static constexpr int STATE_OFFLINE = 2;
    static constexpr int STATE_ONLINE = 3;

    // The pipe controller on pipeName, or the library controller inside the library; the LAN controller
    // unless "/NOCAP".
    VeltoIf(const std::string& pipeName, uint32_t bufferSize);
    // The CAN controller on the driver's unit; the LAN controller unless "/NOCAP" or when no process
    // "ip_stack" runs.
    VeltoIf(DriverBase* driver, uint32_t unit);
    // The given controller (taken over); rings of ringEntries messages; no LAN controller.
    explicit VeltoIf(VeltoCtrl* controller, uint32_t ringEntries = VeltoReceiveRing::DEFAULT_ENTRIES);
    // The given controllers (both taken over; no LAN controller when lanController is none).
    VeltoIf(VeltoCtrl* controller, VeltoLanCtrl* lanController, uint32_t ringEntries = VeltoReceiveRing::DEFAULT_ENTRIES);
    virtual ~VeltoIf();
    VeltoIf(const VeltoIf&) = delete;
    VeltoIf& operator=(const VeltoIf&) = delete;

    // Stores the pids and attaches the controller; runs the LAN controller's process "HybridCanConnection".
    virtual bool Init(int32_t receivePid, int32_t transmitPid, int32_t routerPid);
    // Bus state 1, then the controller's Start.
    virtual void Start();
    // Drops every received message.
    virtual void ResetRxQueue();
    // The controller's supervision result becomes the bus state; the combined state of the transports.
    virtual int GetState();
    virtual void SetLocalNode(uint32_t node);
    virtual void ClearLocalNode(uint32_t node);
    // Through the bus controller when the bus is online and the LAN controller when its client is
    // connected; true when at least one took the message.
    virtual bool Send(const VeltoMessage& message);
    // "CAN": the bus controller, "LAN": the LAN controller (false without one), whatever the state; any
    // other medium: false.
    virtual bool SendTo(const VeltoMessage& message, const std::string& medium);
    virtual bool IsLanOnline() const;
    // The node filter: a directed message on a channel other than 0 whose type carries a destination
    // passes only when that destination is hosted here; every other message passes.
    virtual bool IsForLocalNode(uint16_t descriptor, uint8_t byte0) const;
    // Receive process: the next received message, at once when one waits; else it waits on its fast
    // semaphore for the next one. None when a kill ends the wait or when WakeReceiver asked for it. While
    // both rings hold messages they are served in turn. The entry stays until ReleaseRxEntry.
    virtual const VeltoMessage* CheckRxQueue();
    virtual void ReleaseRxEntry();
    // Asks the receive process to turn to its signals for one that the caller sends it next (a notice of
    // the router): its CheckRxQueue answers none once, when both rings are empty. Until the process has
    // handled that notice (NoticeHandled), it takes no received message: every message is stored and
    // waits, so that a message for a node the notice makes local is not refused by the node filter.
    void WakeReceiver();
    // Receive process: a notice announced by WakeReceiver is handled.
    void NoticeHandled();

    // Before the processes start: the receive process of the receive pid, to which a message received
    // on the online bus while both rings are empty is handed at once (none: every message is stored).
    void SetReceiver(VeltoRxProc* process) { receiver = process; }
    // Controller side: hands a received message to the receive process at once or stores it and wakes
    // the process; false when the ring is full (the message is dropped).
    bool StoreReceived(const VeltoMessage& message);
    // The same for the LAN controller's ring.
    bool StoreLanReceived(const VeltoMessage& message);
    int GetBusState() const { return busState.load(std::memory_order_acquire); }
    void SetBusState(int state) { busState.store(state, std::memory_order_release); }
    // The state becomes to only while it is from, so that a change another thread made meanwhile (the
    // pipe's "online" on its own thread) stands; whether it changed.
    bool ChangeBusState(int from, int to)
    {
        return busState.compare_exchange_strong(from, to, std::memory_order_acq_rel);
    }
    int32_t GetTransmitPid() const { return transmitPid.load(std::memory_order_acquire); }
    int32_t GetReceivePid() const { return receivePid.load(std::memory_order_acquire); }
    int32_t GetRouterPid() const { return routerPid.load(std::memory_order_acquire); }
    VeltoCtrl* GetController() const { return controller.get(); }
    VeltoLanCtrl* GetLanController() const { return lanController.get(); }

private:
    // Receive process: the entry of the ring whose turn it is (both rings not empty).
    const VeltoMessage* NextEntry();

    VeltoReceiveRing ring;
    VeltoReceiveRing lanRing;
    // Receive process only: the entry handed out last came from the LAN ring.
    bool lastFromLan;
    std::atomic<int32_t> receivePid;
    std::atomic<int32_t> transmitPid;
    std::atomic<int32_t> routerPid;
    std::atomic<uint32_t> wakeRequests;
    // Notices announced to the receive process and not yet handled by it.
    std::atomic<uint32_t> noticesPending;
    std::atomic<int> busState;
    std::atomic<int> lanState;
    std::atomic<bool> localNodes[VELTO_NODE_COUNT];
    std::unique_ptr<VeltoCtrl> controller;
    std::unique_ptr<VeltoLanCtrl> lanController;
    int32_t lanPid;
    VeltoRxProc* receiver;
};
