/*
 * Runs a function on a device's host thread on behalf of another thread and waits a limited time
 * for the answer. The caller posts a signal, the host executes it through receiveOnHost, and both
 * sides meet in a shared Pending object.
 */
#include "BLDCDeviceCallSig.h"

#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "OpSeqDeviceGeneric.h"
#include "SignalType.h"
#include "StateWait.h"

#include <atomic>

TYPED_OBJECT_DEFINE(BLDCDeviceCallSig, SigBase, SignalType::KIND_SIGNAL, "BLDCDeviceCallSig",
                    &newTypedObject<BLDCDeviceCallSig>)

struct BLDCDeviceCallSig::Pending
{
    Work work;
    // Written by the host before done is set, read by the caller after it saw done.
    std::string text;
    std::atomic<int> result{NO_ANSWER};
    std::atomic<bool> done{false};
};

// Shared ownership keeps the state alive for whichever side finishes last, such as a host
// answering after the caller has given up.
BLDCDeviceCallSig::BLDCDeviceCallSig() : pending(std::make_shared<Pending>()) {}

BLDCDeviceCallSig::~BLDCDeviceCallSig() = default;

int BLDCDeviceCallSig::call(OpSeqDeviceGeneric& device, Work work, std::string& text)
{
    const int32_t host = device.getHostPid();
    // On the host itself waiting would block the very thread that must answer, so the work runs
    // directly.
    if (host <= 0 || host == OSUtil::GetCurrentPid())
        return work(text);
    auto* signal = new BLDCDeviceCallSig;
    std::shared_ptr<Pending> state = signal->pending;
    state->work = std::move(work);
    signal->setConsumer(&device);
    OSUtil::Send(signal, host);
    // After a timeout the text stays unchanged, but the work may still run later.
    if (!StateWait::WaitUntil([&] { return state->done.load(std::memory_order_acquire); }, WAIT_MS))
        return NO_ANSWER;
    text = state->text;
    return state->result.load();
}

void BLDCDeviceCallSig::run()
{
    if (pending->work)
        pending->result.store(pending->work(pending->text));
    pending->done.store(true, std::memory_order_release);
    StateWait::Notify();
}

bool BLDCDeviceCallSig::receiveOnHost(SigBase* signal)
{
    if (auto* channelSignal = signalCast<AcquisitionChannelSignal>(signal))
    {
        AcquisitionController::instance()->collectChannelSignal(channelSignal);
        return true;
    }
    if (auto* call = signalCast<BLDCDeviceCallSig>(signal))
    {
        call->run();
        call->free();
        return true;
    }
    return false;
}
