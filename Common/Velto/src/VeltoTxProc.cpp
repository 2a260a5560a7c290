#include "VeltoTxProc.h"

#include "Assertion.h"
#include "HybridCanSig.h"
#include "OSUtilReceive.h"
#include "SigProcessCtrl.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VeltoAcknowledgeSig.h"
#include "VeltoIf.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoSig.h"

namespace
{
TraceScope txScope("VeltoTxProc");

// A poll between two messages takes every signal but the process control, which the run loop keeps.
const int ALL_BUT_CONTROL[] = {-1, static_cast<int>(SigProcessCtrl::CLASS_ID)};

std::string Key(uint32_t channel, uint32_t source, uint32_t destination)
{
    return "channel: " + std::to_string(channel) + " source: " + std::to_string(source) +
           " dest: " + std::to_string(destination);
}
} // namespace

VeltoTxProc::VeltoTxProc() : busInterface(nullptr), idle(true), delivery(*this) {}

VeltoTxProc::~VeltoTxProc() = default;

void VeltoTxProc::onThreadStart()
{
    std::lock_guard<std::recursive_mutex> guard(delivery.Lock());
    for (uint32_t channel = 0; channel < VELTO_CHANNELS_USED; ++channel)
        table[channel];
    delivery.SetRunning(true);
}

void VeltoTxProc::onThreadEnd()
{
    std::lock_guard<std::recursive_mutex> guard(delivery.Lock());
    delivery.SetRunning(false);
    table.clear();
}

int VeltoTxProc::dispatchSignal(SigBase* signal)
{
    return delivery.Dispatch(signal);
}

void VeltoTxProc::Deliver(SigBase* signal)
{
    delivery.Deliver(busInterface->GetTransmitPid(), signal);
}

void VeltoTxProc::sigHandler(SigBase* received)
{
    SignalHandle<> signal(received);
    if (auto* change = signalCast<VeltoRouterChangeSig>(signal.get()))
        RouterChange(*change);
    else if (auto* answer = signalCast<VeltoAcknowledgeSig>(signal.get()))
        Acknowledge(*answer);
    else if (auto* relayed = signalCast<HybridCanSig>(signal.get()))
        RelayLanToCan(*relayed);
    else if (auto* transfer = signalCast<VeltoSig>(signal.get()))
    {
        signal.release();
        NewTransfer(SignalHandle<VeltoSig>(transfer));
    }
}

void VeltoTxProc::RelayLanToCan(HybridCanSig& relayed)
{
    TRACE_STREAM(txScope, 1, "TxProc: pending xfer (LAN to CAN) !");
    const VeltoMessage* message = relayed.GetMessage();
    if (message == nullptr || !busInterface->SendTo(*message, "CAN"))
    {
        TRACE_STREAM(txScope, 1, "TxProc: sending failed (LAN to CAN) !");
        relayed.SetError(VELTO_ERR_SEND_FAILED);
    }
    if (relayed.IsComplete())
        TRACE_STREAM(txScope, 1, "TxProc: xfer complete (LAN to CAN)");
}

void VeltoTxProc::NewTransfer(SignalHandle<VeltoSig> transfer)
{
    // A transfer whose set-up failed would go out with a descriptor of no sender: it is deleted.
    if (!transfer->SetUpOutbound())
    {
        PANIC("TxProc: outbound xfer has invalid source");
        return;
    }
    const uint32_t channel = transfer->GetChannel();
    auto channelEntry = table.find(channel);
    if (channelEntry == table.end())
    {
        PANIC("VeltoSig-Handler: no matching channel");
        return;
    }
    const uint32_t source = channel == VELTO_CH_NMT ? VELTO_NO_DESTINATION : transfer->GetNode();
    const uint32_t destination = transfer->GetDestination();
    SourceMap& sources = channelEntry->second;
    auto sourceEntry = sources.find(source);
    if (sourceEntry == sources.end())
        TRACE_STREAM(txScope, 1, "TxProc: CS, create dest map and queue, " << Key(channel, source, destination));
    else if (sourceEntry->second.find(destination) == sourceEntry->second.end())
        TRACE_STREAM(txScope, 1, "TxProc: CS, create queue only, " << Key(channel, source, destination));
    else
        TRACE_STREAM(txScope, 1, "TxProc: CS, found queue, " << Key(channel, source, destination));
    TRACE_STREAM(txScope, 1, "TxProc: CS, enqueue transfer");
    sources[source][destination].push_back(std::move(transfer));
    if (idle)
        SendPass();
}

bool VeltoTxProc::SendNext(uint32_t channel, uint32_t source, uint32_t destination, Queue& queue)
{
    VeltoSig& transfer = *queue.front();
    const VeltoMessage* message = transfer.GetMessage();
    if (message == nullptr)
    {
        TRACE_STREAM(txScope, 1, "TxProc: CTL, transfer waiting, " << Key(channel, source, destination));
        return false;
    }
    TRACE_STREAM(txScope, 1, "TxProc: CTL, transfer active, " << Key(channel, source, destination));
    if (!busInterface->Send(*message))
    {
        TRACE_STREAM(txScope, 1, "TxProc: CTL, sending failed !");
        transfer.SetError(VELTO_ERR_SEND_FAILED);
    }
    if (transfer.IsComplete())
    {
        TRACE_STREAM(txScope, 1, "TxProc: CTL, transfer complete");
        queue.pop_front();
    }
    return true;
}

void VeltoTxProc::SendPass()
{
    for (;;)
    {
        bool sent = false;
        for (auto& [channel, sources] : table)
        {
            for (auto& [source, destinations] : sources)
            {
                for (auto& [destination, queue] : destinations)
                    if (!queue.empty() && (sent = SendNext(channel, source, destination, queue)))
                        break;
                if (sent)
                    break;
            }
            if (sent)
                break;
        }
        if (!sent)
        {
            TRACE_STREAM(txScope, 1, "TxProc: CTL, nothing to send");
            idle = true;
            return;
        }
        if (SigBase* signal = OSUtil::Receive(ALL_BUT_CONTROL, OSUtil::RECEIVE_NO_WAIT))
        {
            TRACE_STREAM(txScope, 1, "TxProc: CTL, dispatch sig");
            idle = false;
            route(signal);
        }
    }
}

void VeltoTxProc::Acknowledge(const VeltoAcknowledgeSig& answer)
{
    const VeltoMessage& message = answer.GetMessage();
    const uint32_t channel = VeltoMsgChannel(message);
    const uint32_t sender = VeltoMsgNode(message);
    const uint32_t destination = VeltoMsgDestination(message);
    if (!answer.IsInbound())
    {
        TRACE_STREAM(txScope, 1, "TxProc: OA, " << Key(channel, sender, destination));
        busInterface->Send(message);
        return;
    }
    // The answer's sender is the receiver of the transfer it answers; its destination is our node.
    auto channelEntry = table.find(channel);
    if (channelEntry == table.end())
        TRACE_STREAM(txScope, 1, "TxProc: IA, transfer not found, channel: " << channel);
    else if (auto sourceEntry = channelEntry->second.find(destination); sourceEntry == channelEntry->second.end())
        TRACE_STREAM(txScope, 1, "TxProc: IA, transfer not found, source: " << destination);
    else if (auto queueEntry = sourceEntry->second.find(sender); queueEntry == sourceEntry->second.end())
        TRACE_STREAM(txScope, 1, "TxProc: IA, transfer not found, dest: " << sender);
    else if (queueEntry->second.empty())
        TRACE_STREAM(txScope, 1, "TxProc: IA, queue empty!");
    else
    {
        TRACE_STREAM(txScope, 1, "TxProc: IA, acknowledge transfer, " << Key(channel, sender, destination));
        Queue& queue = queueEntry->second;
        queue.front()->HandleAnswer(VeltoMsgType(message), VeltoMsgByte1(message));
        if (queue.front()->IsComplete())
        {
            TRACE_STREAM(txScope, 1, "TxProc: IA, transfer complete");
            queue.pop_front();
        }
    }
    if (idle)
        SendPass();
}

void VeltoTxProc::Discard(const char* prefix, uint32_t channel, uint32_t source, uint32_t destination, Queue& queue)
{
    for (size_t i = 0; i < queue.size(); ++i)
        TRACE_STREAM(txScope, 1, prefix << Key(channel, source, destination));
    queue.clear();
}

void VeltoTxProc::RouterChange(const VeltoRouterChangeSig& change)
{
    TRACE_STREAM(txScope, 1, "TxProc: VeltoRouterChangeSig");
    const uint32_t node = change.GetNode();
    switch (change.GetKind())
    {
    case VeltoRouterChangeSig::NODE_REMOVED:
        for (auto& [channel, sources] : table)
        {
            auto entry = sources.find(node);
            if (entry == sources.end())
                continue;
            for (auto& [destination, queue] : entry->second)
                Discard("TxProc: LNG, delete transfer, ", channel, node, destination, queue);
            sources.erase(entry);
        }
        break;
    case VeltoRouterChangeSig::NODE_LOST:
        for (auto& [channel, sources] : table)
            for (auto& [source, destinations] : sources)
            {
                auto entry = destinations.find(node);
                if (entry == destinations.end())
                    continue;
                Discard("TxProc: RNG, delete transfer, ", channel, source, node, entry->second);
                destinations.erase(entry);
            }
        break;
    case VeltoRouterChangeSig::BUS_LOST:
        for (auto& [channel, sources] : table)
        {
            for (auto& [source, destinations] : sources)
                for (auto& [destination, queue] : destinations)
                    Discard("TxProc: ID, delete transfer, ", channel, source, destination, queue);
            sources.clear();
        }
        break;
    default:
        break;
    }
}
