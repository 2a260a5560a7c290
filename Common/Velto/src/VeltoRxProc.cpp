#include "VeltoRxProc.h"

#include "ActingAsProcess.h"
#include "Assertion.h"
#include "IdentityMessageSig.h"
#include "NmtMessages.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VeltoAcknowledgeSig.h"
#include "VeltoDummySig.h"
#include "VeltoIf.h"
#include "VeltoRouterChangeSig.h"
#include "VeltoRouterDataSig.h"
#include "VeltoRouterProc.h"
#include "VeltoSig.h"
#include "VeltoTxProc.h"

namespace
{
TraceScope rxScope("VeltoRxProc");

std::string KeyText(uint32_t channel, uint32_t source, uint32_t destination)
{
    return std::to_string(channel) + "|" + std::to_string(source) + "|" + std::to_string(destination);
}

std::string DeleteText(uint32_t channel, uint32_t source, uint32_t destination)
{
    return "channel: " + std::to_string(channel) + " source: " + std::to_string(source) +
           " dest: " + std::to_string(destination);
}
} // namespace

VeltoRxProc::VeltoRxProc()
    : routerPid(-1), transmitPid(-1), router(nullptr), transmitter(nullptr), busInterface(nullptr), localNodes{},
      started(false)
{
}

VeltoRxProc::~VeltoRxProc() = default;

void VeltoRxProc::Init(VeltoIf* bus, int32_t routerProcess, int32_t transmit)
{
    busInterface = bus;
    routerPid = routerProcess;
    transmitPid = transmit;
}

void VeltoRxProc::onThreadStart()
{
    std::lock_guard<std::mutex> guard(handlerLock);
    for (uint32_t channel = 0; channel < VELTO_CHANNELS_USED; ++channel)
        table[channel];
    for (bool& local : localNodes)
        local = false;
    started = true;
}

void VeltoRxProc::onThreadEnd()
{
    std::lock_guard<std::mutex> guard(handlerLock);
    started = false;
    table.clear();
}

bool VeltoRxProc::HandleAtOnce(const VeltoMessage& message)
{
    // A thread outside the process model could not become itself again afterwards.
    if (OSUtil::GetCurrentPid() == -1)
        return false;
    std::unique_lock<std::mutex> lock(handlerLock, std::try_to_lock);
    if (!lock.owns_lock() || !started)
        return false;
    const ActingAsProcess acting(busInterface->GetReceivePid());
    Handle(message);
    return true;
}

VeltoSig* VeltoRxProc::CreateVeltoSig(const VeltoMessage& first)
{
    const uint32_t channel = VeltoMsgChannel(first);
    if (channel == VELTO_CH_IDN)
        return new IdentityMessageSig;
    if (channel != VELTO_CH_NMT)
        return new VeltoRouterDataSig;
    if (VeltoMsgIsDirected(first))
    {
        auto* alive = new AliveMessageSig;
        alive->SetReceivedNode(VeltoMsgNode(first));
        return alive;
    }
    const uint32_t code = VeltoMsgNode(first);
    switch (code)
    {
    case VELTO_NMT_RES: return new NMTReservedSig;
    case VELTO_NMT_NNR: return new NodeNumberReqSig;
    case VELTO_NMT_NNA: return new NodeNumberAssignSig;
    case VELTO_NMT_NNW: return new NodeNumberWarningSig;
    case VELTO_NMT_LFW: return new ListFullWarningSig;
    case VELTO_NMT_ISQ: return new IdentityStringQuerySig;
    case VELTO_NMT_ISA: return new IdentityStringAnswerSig;
    case VELTO_NMT_RBQ: return new RelationBuildingQuerySig;
    case VELTO_NMT_RBA: return new RelationBuildingAnswerSig;
    case VELTO_NMT_NSQ: return new NumberSharingQuerySig;
    case VELTO_NMT_NSA: return new NumberSharingAnswerSig;
    case VELTO_NMT_ULD: return new BibopMessageSig;
    case VELTO_NMT_CTL: return new NodeControlSig;
    default: return new NMTIgnoreSig(code);
    }
}

void VeltoRxProc::sigHandler(SigBase* received)
{
    SignalHandle<> signal(received);
    if (auto* change = signalCast<VeltoRouterChangeSig>(signal.get()))
    {
        {
            std::lock_guard<std::mutex> guard(handlerLock);
            RouterChange(*change);
        }
        busInterface->NoticeHandled();
        signal.reset();
        Receive();
    }
    else if (signalCast<VeltoDummySig>(signal.get()) != nullptr)
    {
        signal.reset();
        Receive();
    }
}

void VeltoRxProc::Receive()
{
    for (;;)
    {
        const VeltoMessage* message = busInterface->CheckRxQueue();
        if (message == nullptr)
        {
            TRACE_STREAM(rxScope, 2, "RxProc-Receive: queue empty");
            return;
        }
        std::lock_guard<std::mutex> guard(handlerLock);
        Handle(*message);
        busInterface->ReleaseRxEntry();
    }
}

void VeltoRxProc::PassAnswer(const VeltoMessage& answer, bool inbound) const
{
    auto* acknowledge = new VeltoAcknowledgeSig(answer, inbound);
    if (transmitter != nullptr)
        transmitter->Deliver(acknowledge);
    else
        OSUtil::Send(acknowledge, transmitPid);
}

void VeltoRxProc::ToRouter(VeltoSig* transfer) const
{
    if (router != nullptr)
        router->Deliver(transfer);
    else
        OSUtil::Send(transfer, routerPid);
}

void VeltoRxProc::Handle(const VeltoMessage& message)
{
    const uint32_t channel = VeltoMsgChannel(message);
    const uint32_t source = VeltoMsgNode(message);
    const uint32_t destination = VeltoMsgDestination(message);
    const std::string key = KeyText(channel, source, destination);
    if (VeltoMsgIsAnswer(message))
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: acknowledge for outbound, C|S|D: " << key);
        PassAnswer(message, true);
        return;
    }
    if (destination != VELTO_NO_DESTINATION && !localNodes[destination])
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: NOT ACCEPTED, C|S|D: " << key);
        return;
    }
    // Channels 10 to 15 carry nothing: what a peer sends there is dropped.
    if (channel >= VELTO_CHANNELS_USED)
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: unused channel, message dropped, C|S|D: " << key);
        return;
    }
    if (VeltoMsgOpensTransfer(message))
        StartTransfer(message, key);
    else
        ContinueTransfer(message, key);
}

void VeltoRxProc::StartTransfer(const VeltoMessage& message, const std::string& key)
{
    TRACE_STREAM(rxScope, 1, "RxProc-Receive: start of transfer, C|S|D: " << key);
    SignalHandle<VeltoSig> transfer(CreateVeltoSig(message));
    transfer->SetUpInbound(message);
    if (const VeltoMessage* answer = transfer->PutMessage(message))
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: send start acknowledge");
        PassAnswer(*answer, false);
    }
    if (transfer->IsComplete())
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: transfer complete");
        ToRouter(transfer.release());
        return;
    }
    SourceMap& sources = table[transfer->GetChannel()];
    const uint32_t source = transfer->GetNode();
    const uint32_t destination = transfer->GetDestination();
    auto sourceEntry = sources.find(source);
    if (sourceEntry == sources.end())
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: create source and dest, insert transfer");
    else if (auto entry = sourceEntry->second.find(destination); entry == sourceEntry->second.end())
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: create dest, insert transfer");
    else
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: found entry");
        if (entry->second)
            TRACE_STREAM(rxScope, 1, "RxProc-Receive: REPEATED TRANSFER");
        else
            TRACE_STREAM(rxScope, 1, "RxProc-Receive: insert transfer");
    }
    // A repeated start replaces (and deletes) the unfinished transfer of its key.
    sources[source][destination] = std::move(transfer);
}

void VeltoRxProc::ContinueTransfer(const VeltoMessage& message, const std::string& key)
{
    SourceMap& sources = table[VeltoMsgChannel(message)];
    auto sourceEntry = sources.find(VeltoMsgNode(message));
    if (sourceEntry == sources.end())
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: NO MATCHING SOURCE, SKIP MSG, C|S|D: " << key);
        return;
    }
    auto entry = sourceEntry->second.find(VeltoMsgDestination(message));
    if (entry == sourceEntry->second.end())
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: NO MATCHING DEST, SKIP MSG, C|S|D: " << key);
        return;
    }
    if (!entry->second)
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: NO TRANSFER, SKIP MSG, C|S|D: " << key);
        return;
    }
    if (const VeltoMessage* answer = entry->second->PutMessage(message))
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: send end acknowledge");
        PassAnswer(*answer, false);
    }
    if (entry->second->IsComplete())
    {
        TRACE_STREAM(rxScope, 1, "RxProc-Receive: transfer complete, C|S|D: " << key);
        ToRouter(entry->second.release());
    }
}

void VeltoRxProc::RouterChange(const VeltoRouterChangeSig& change)
{
    TRACE_STREAM(rxScope, 1, "RxProc: VeltoRouterChangeSig");
    const uint32_t node = change.GetNode();
    switch (change.GetKind())
    {
    case VeltoRouterChangeSig::NODE_ADDED:
        if (node < VELTO_NODE_COUNT)
        {
            localNodes[node] = true;
            busInterface->SetLocalNode(node);
        }
        break;
    case VeltoRouterChangeSig::NODE_REMOVED:
        busInterface->ClearLocalNode(node);
        if (node < VELTO_NODE_COUNT)
            localNodes[node] = false;
        for (auto& [channel, sources] : table)
            for (auto& [source, destinations] : sources)
            {
                auto entry = destinations.find(node);
                if (entry == destinations.end())
                    continue;
                if (entry->second)
                    TRACE_STREAM(rxScope, 1, "RxProc: LNG, delete transfer, " << DeleteText(channel, source, node));
                destinations.erase(entry);
            }
        break;
    case VeltoRouterChangeSig::NODE_LOST:
        for (auto& [channel, sources] : table)
        {
            auto entry = sources.find(node);
            if (entry == sources.end())
                continue;
            for (auto& [destination, transfer] : entry->second)
                if (transfer)
                    TRACE_STREAM(rxScope, 1, "RxProc: RNG, delete transfer, " << DeleteText(channel, node, destination));
            sources.erase(entry);
        }
        break;
    case VeltoRouterChangeSig::BUS_LOST:
        for (auto& [channel, sources] : table)
        {
            for (auto& [source, destinations] : sources)
                for (auto& [destination, transfer] : destinations)
                    if (transfer)
                        TRACE_STREAM(rxScope, 1, "RxProc: ID, delete transfer, " << DeleteText(channel, source, destination));
            sources.clear();
        }
        break;
    default:
        break;
    }
}
