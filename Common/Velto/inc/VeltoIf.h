#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "VeltoMessage.h"
#include "VeltoReceiveRing.h"

class VeltoCtrl;

// The one point between the bus processes and the transports: it owns the bus controller chosen for
// the run (named pipe, or library functions inside the library), keeps the receive ring that the
// controller fills and the receive process empties, filters inbound messages by the node numbers
// hosted here, and sends outbound messages on the transport when it is online.
//
// Threads: Init and Start on the bus start-up's thread; CheckRxQueue and ReleaseRxEntry on the receive
// process only; Send on the transmit process; GetState on the router; StoreReceived and the state
// setters on a controller's receiving thread; SetLocalNode, ClearLocalNode and IsForLocalNode on any.
class VeltoIf
{
public:
    static constexpr int STATE_NOT_STARTED = 0;
    static constexpr int STATE_STARTING = 1;
    static constexpr int STATE_OFFLINE = 2;
    static constexpr int STATE_ONLINE = 3;

    // The pipe controller on pipeName, or the library controller inside the library.
    VeltoIf(const std::string& pipeName, uint32_t bufferSize);
    // The given controller (taken over); rings of ringEntries messages.
    explicit VeltoIf(VeltoCtrl* controller, uint32_t ringEntries = VeltoReceiveRing::DEFAULT_ENTRIES);
    virtual ~VeltoIf();
    VeltoIf(const VeltoIf&) = delete;
    VeltoIf& operator=(const VeltoIf&) = delete;

    // Stores the pids and attaches the controller.
    virtual bool Init(int32_t receivePid, int32_t transmitPid, int32_t routerPid);
    // Bus state 1, then the controller's Start.
    virtual void Start();
    // Drops every received message.
    virtual void ResetRxQueue();
    // The controller's supervision result becomes the bus state; the combined state of the transports.
    virtual int GetState();
    virtual void SetLocalNode(uint32_t node);
    virtual void ClearLocalNode(uint32_t node);
    // Through the controller when the bus is online; true when it took the message.
    virtual bool Send(const VeltoMessage& message);
    // "CAN": the bus controller whatever the state; "LAN" and any other medium: false (no LAN controller).
    virtual bool SendTo(const VeltoMessage& message, const std::string& medium);
    virtual bool IsLanOnline() const;
    // The node filter: a directed message on a channel other than 0 whose type carries a destination
    // passes only when that destination is hosted here; every other message passes.
    virtual bool IsForLocalNode(uint16_t descriptor, uint8_t byte0) const;
    // Receive process: the next received message, at once when one waits; else it waits on its fast
    // semaphore for the next one. None when a kill ends the wait or when WakeReceiver asked for it. The
    // entry stays until ReleaseRxEntry.
    virtual const VeltoMessage* CheckRxQueue();
    virtual void ReleaseRxEntry();
    // Asks the receive process to turn to its signals for one that the caller sends it next (a notice of
    // the router): its CheckRxQueue answers none once, when the ring is empty.
    void WakeReceiver();

    // Controller side: stores a received message and wakes the receive process; false when the ring is
    // full (the message is dropped).
    bool StoreReceived(const VeltoMessage& message);
    int GetBusState() const { return busState.load(std::memory_order_acquire); }
    void SetBusState(int state) { busState.store(state, std::memory_order_release); }
    int32_t GetTransmitPid() const { return transmitPid.load(std::memory_order_acquire); }
    int32_t GetReceivePid() const { return receivePid.load(std::memory_order_acquire); }
    VeltoCtrl* GetController() const { return controller.get(); }

private:
    VeltoReceiveRing ring;
    std::atomic<int32_t> receivePid;
    std::atomic<int32_t> transmitPid;
    std::atomic<int32_t> routerPid;
    std::atomic<uint32_t> wakeRequests;
    std::atomic<int> busState;
    std::atomic<int> lanState;
    std::atomic<bool> localNodes[VELTO_NODE_COUNT];
    std::unique_ptr<VeltoCtrl> controller;
};
