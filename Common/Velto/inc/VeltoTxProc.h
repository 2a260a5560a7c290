#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "InlineDelivery.h"
#include "RunnableObject.h"
#include "SignalHandle.h"

class HybridCanSig;
class VeltoAcknowledgeSig;
class VeltoIf;
class VeltoRouterChangeSig;
class VeltoSig;

// The process through which every message leaves the node: one first-in-first-out queue of outbound
// transfers per key (channel, sending node, destination; every channel-0 transfer under sending node
// 128). The front transfer of every queue progresses, in key order, one message at a time; the answers
// of the receivers reach it through the receive process; a complete transfer is deleted and its
// outcome reported to nobody. Answers this node must send, and messages of a LAN client for the bus,
// go out at once, ahead of every queue.
//
// Threads: the handlers run one at a time under the delivery's lock: on the process's own thread, or
// on the thread of a deliverer (the router, the receive process), acting as this process. Other
// processes reach the table only by signals.
class VeltoTxProc : public RunnableObject
{
public:
    VeltoTxProc();
    ~VeltoTxProc() override;

    // Before the process starts.
    void SetBusInterface(VeltoIf* bus) { busInterface = bus; }

    // Builds the table with channels 0 to 9.
    void onThreadStart() override;
    // Deletes every queued transfer.
    void onThreadEnd() override;
    // The handler under the delivery's lock.
    int dispatchSignal(SigBase* signal) override;
    void sigHandler(SigBase* signal) override;
    // A signal of the router or the receive process, handled at once on its thread when the process
    // idles (InlineDelivery): a transfer or an answer that leaves an idle node needs no hand-off to the
    // process's thread.
    void Deliver(SigBase* signal);

private:
    using Queue = std::deque<SignalHandle<VeltoSig>>;
    using DestinationMap = std::map<uint32_t, Queue>;
    using SourceMap = std::map<uint32_t, DestinationMap>;

    void NewTransfer(SignalHandle<VeltoSig> transfer);
    void Acknowledge(const VeltoAcknowledgeSig& answer);
    void RouterChange(const VeltoRouterChangeSig& change);
    // A message of the LAN client goes out on the bus controller at once, ahead of every queue.
    void RelayLanToCan(HybridCanSig& relayed);
    // Sends until no queue can send; signals that arrive meanwhile are handled between two messages.
    void SendPass();
    // Sends the next message of the queue's front transfer; true when one went out.
    bool SendNext(uint32_t channel, uint32_t source, uint32_t destination, Queue& queue);
    // Deletes every transfer of the queue with the trace prefix.
    static void Discard(const char* prefix, uint32_t channel, uint32_t source, uint32_t destination, Queue& queue);

    VeltoIf* busInterface;
    bool idle;
    std::map<uint32_t, SourceMap> table;
    // Its lock guards idle and table.
    InlineDelivery delivery;
};
