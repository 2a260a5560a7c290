#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "RunnableObject.h"
#include "SignalHandle.h"
#include "VeltoMessage.h"

class VeltoIf;
class VeltoRouterChangeSig;
class VeltoRouterProc;
class VeltoSig;
class VeltoTxProc;

// The process that takes every message the bus interface received: answers go to the transmit process,
// directed messages for nodes that are not local are dropped, a message that opens a transfer creates
// the transfer signal of its channel and code, the following messages feed the open transfer of their
// key (channel, sending node, destination), the answers leave through the transmit process, and every
// complete transfer goes to the router. It drains the receive ring before it looks at its signals.
//
// Threads: the table and the local-node flags are touched under the handler lock only: by the
// process's own thread, or by a controller's receiving thread that hands over a message at once.
class VeltoRxProc : public RunnableObject
{
public:
    VeltoRxProc();
    ~VeltoRxProc() override;

    // Before the process starts.
    void Init(VeltoIf* bus, int32_t routerPid, int32_t transmitPid);
    // Before the processes start: the router of routerPid, to which complete transfers then go by its
    // Deliver (none: by its queue).
    void SetRouter(VeltoRouterProc* process) { router = process; }
    // Before the processes start: the transmit process of transmitPid, to which answers then go by its
    // Deliver (none: by its queue).
    void SetTransmitter(VeltoTxProc* process) { transmitter = process; }

    // Builds the table with channels 0 to 9 and clears the local-node flags.
    void onThreadStart() override;
    // Deletes every open transfer.
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;

    // The transfer signal of the class that the first message's channel and code select.
    static VeltoSig* CreateVeltoSig(const VeltoMessage& first);
    // A message received while the rings are empty, handled at once on the caller's thread, acting as
    // this process, when the process handles nothing else: it would take the message next and handle
    // it the same way. This spares the hand-off to the process's thread. False when it did not (the
    // caller then stores the message in the ring).
    bool HandleAtOnce(const VeltoMessage& message);

private:
    using DestinationMap = std::map<uint32_t, SignalHandle<VeltoSig>>;
    using SourceMap = std::map<uint32_t, DestinationMap>;

    // Handles received messages until the ring is empty.
    void Receive();
    void Handle(const VeltoMessage& message);
    void StartTransfer(const VeltoMessage& message, const std::string& key);
    void ContinueTransfer(const VeltoMessage& message, const std::string& key);
    void RouterChange(const VeltoRouterChangeSig& change);
    // Hands an answer message to the transmit process (inbound: one for our own transfer).
    void PassAnswer(const VeltoMessage& answer, bool inbound) const;
    // Hands a complete transfer to the router.
    void ToRouter(VeltoSig* transfer) const;

    int32_t routerPid;
    int32_t transmitPid;
    VeltoRouterProc* router;
    VeltoTxProc* transmitter;
    VeltoIf* busInterface;
    std::map<uint32_t, SourceMap> table;
    bool localNodes[32];
    // Guards table, localNodes and started.
    std::mutex handlerLock;
    // Between the start and the exit hook.
    bool started;
};
