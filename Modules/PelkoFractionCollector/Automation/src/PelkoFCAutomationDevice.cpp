#include "PelkoFCAutomationDevice.h"

#include "ConcurrTrnspAct_ClientConfig.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "FractionCollectionHWIFSig.h"
#include "InitSignal.h"
#include "OpSeqAction.h"
#include "TagDataCmdSig.h"
#include "TagEventSig.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope deviceScope(PelkoFCAutomationDevice::NAME);
}  // namespace

PelkoFCAutomationDevice& PelkoFCAutomationDevice::instance()
{
    static PelkoFCAutomationDevice device;
    return device;
}

PelkoFCAutomationDevice::PelkoFCAutomationDevice() : OpSeqDeviceGeneric(false, 1, NAME, false, false) {}

PelkoFCAutomationDevice::~PelkoFCAutomationDevice() = default;

bool PelkoFCAutomationDevice::handleTotabSignal(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_TUBING_QUERY:
        if (tubing.isValid())
        {
            signal->setStr(tubing.getProductionNumber().c_str(), 0, 0);
            signal->setReplyCode(0);
            signal->setAck(1);
        }
        else
            signal->setError(REPLY_TUBING_INVALID, TUBING_INVALID_SECONDARY, 0);
        break;
    case TOKEN_TUBING_IGNORE:
        EventController::sendTrigger(PelkoFracTubing::TRIGGER_TUBING_VALID);
        signal->setReplyCode(0);
        signal->setAck(1);
        break;
    default:
        return false;
    }
    // The host returns the answered command.
    return true;
}

bool PelkoFCAutomationDevice::handleListSignal(ListSignal*)
{
    return false;
}

void PelkoFCAutomationDevice::handleTagEventSig(TagEventSig* signal)
{
    tubing.handleTagEvent(*signal);
}

void PelkoFCAutomationDevice::handleTagDataCmdSig(TagDataCmdSig* signal)
{
    tubing.handleTagDataCmd(*signal);
}

void PelkoFCAutomationDevice::initPhase2(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase2(signal);
    // The transport's jobs of this process are this device's: the host's own "Init startup" included.
    (new ConcurrTrnspAct_ClientConfig(getHostPid(), CLIENT_NAME, CLIENT_EC_GROUP))->execute();
    tubing.setup(*signal);
}

void PelkoFCAutomationDevice::initPhase5(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase5(signal);
    tubing.activateTubingTag();
}

void PelkoFCAutomationDevice::doAction(uint32_t channel, bool)
{
    TRACE_STREAM(deviceScope, 1, "PelkoFCAutomationDevice::doAction(): no action of this device runs yet");
    finishAction(OpSeqAction::RE_ABORTED, channel);
}

void PelkoFCAutomationDevice::sigHandler(FractionCollectionHWIFSig* request)
{
    logRequest(*request, "rcv");
    TRACE_STREAM(deviceScope, 1,
                 "PelkoFCAutomationDevice::sigHandler( FractionCollectionHWIFSig* ): not carried out: " << request->toString());
    request->setReply(FractionCollectionHWIFSig::REPLY_FAILED);
    logRequest(*request, "snd");
    request->ReturnToSender();
}

void PelkoFCAutomationDevice::logRequest(const FractionCollectionHWIFSig& signal, const char* direction)
{
    if (requestLog != nullptr)
        requestLog->enter(nullptr, signal.getSigType(), direction, signal.getSigId());
}
