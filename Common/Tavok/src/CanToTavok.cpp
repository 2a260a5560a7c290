#include "CanToTavok.h"

#include "Assertion.h"
#include "FindNmtProcess.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VeltoToTavokRegSig.h"
#include "VeltoToTavokSig.h"

namespace
{
TraceScope veltoSigScope("CanConVeltoSigHandler");
TraceScope tavokSigScope("CanConTavokSigHandler");
} // namespace

void CanToTavok::onThreadStart()
{
    RunnableObject::onThreadStart();
    busPid = FindNmtProcess();
    if (busPid == -1)
    {
        PANIC("Init: VELTO not accessible");
        return;
    }
    if (dispatcherPid == -1)
    {
        PANIC("Init: TAVOK not accessible");
        return;
    }
    if (channel == NO_CHANNEL)
    {
        PANIC("Init: no channel selected");
        return;
    }
    if (source == NO_SOURCE)
    {
        PANIC("Init: TAVOK source undefined");
        return;
    }
    OSUtil::Send(new VeltoToTavokRegSig(OSUtil::GetCurrentPid(), channel, dispatcherPid, source), busPid);
}

void CanToTavok::sigHandler(SigBase* signal)
{
    if (auto* transfer = signalCast<VeltoToTavokSig>(signal))
        veltoSigHandler(transfer);
    else if (auto* unit = signalCast<TavokSig>(signal))
        canConTavokSigHandler(unit);
    else
        signal->free();
}

void CanToTavok::canConTavokSigHandler(TavokSig* unit)
{
    auto* transfer = new VeltoToTavokSig(unit, VeltoToTavokSig::OUTBOUND);
    transfer->channel = channel;
    transfer->destination = unit->getNode();
    transfer->length = unit->beginTransmit();
    transfer->clientPid = OSUtil::GetCurrentPid();
    TRACE_STREAM(tavokSigScope, 2, "CanConTavokSigHandler: data sent");
    OSUtil::Send(transfer, busPid);
}

void CanToTavok::veltoSigHandler(VeltoToTavokSig* received)
{
    SignalHandle<VeltoToTavokSig> transfer(received);
    TavokSig* unit = transfer->takeTavokSig();
    if (unit == nullptr)
        return;
    if (transfer->getDirection() == VeltoToTavokSig::INBOUND)
    {
        unit->setNode(static_cast<uint8_t>(transfer->node));
        if (transfer->error != 0)
        {
            unit->setKind(TavokSig::KIND_TRANSMIT_ERROR);
            unit->setErr(static_cast<int32_t>(transfer->error));
            TRACE_STREAM(veltoSigScope, 1, "VeltoSigHandler: reception error");
        }
        else if (!transfer->isFilled())
        {
            TRACE_STREAM(veltoSigScope, 1,
                         "WARNING: VeltoSigHandler, transfer of " << transfer->length << " bytes from node "
                                                                  << transfer->node << " is no unit, dropped");
            delete unit;
            return;
        }
        else
        {
            unit->setKind(TavokSig::KIND_DATA);
            TRACE_STREAM(veltoSigScope, 2, "VeltoSigHandler: received data");
        }
        unit->setOwner(OSUtil::GetCurrentPid(), 0);
        OSUtil::Send(unit, dispatcherPid);
        return;
    }
    if (transfer->error != 0)
    {
        unit->setKind(TavokSig::KIND_TRANSMIT_ERROR);
        unit->setErr(static_cast<int32_t>(transfer->error));
        TRACE_STREAM(veltoSigScope, 1, "VeltoSigHandler: transmission error");
    }
    else
    {
        unit->setKind(TavokSig::KIND_DONE);
        TRACE_STREAM(veltoSigScope, 2, "VeltoSigHandler: received confirmation");
    }
    unit->ReturnToSender();
}
