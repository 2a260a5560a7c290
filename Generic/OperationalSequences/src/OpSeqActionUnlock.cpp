/*
 * Asks the locking device to release one lock, named by device and index, on behalf of the cookie
 * that holds it.
 */
#include "OpSeqActionUnlock.h"

#include "OpSeqDeviceLocking.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionUnlock, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "OpSeqActionUnlock",
                    &newTypedObject<OpSeqActionUnlock>)

OpSeqActionUnlock::OpSeqActionUnlock() : lock{nullptr, 0, "Unlocking"} {}

OpSeqActionUnlock::OpSeqActionUnlock(const OpSeqCookie& holder, OpSeqDeviceGeneric* device, int32_t index)
    : lock{device, index, "Unlocking"}
{
    // The action takes on the holder's cookie, so that it is seen as part of that sequence.
    setCookie(holder);
}

OpSeqActionUnlock::~OpSeqActionUnlock() = default;

void OpSeqActionUnlock::execute()
{
    OpSeqActionExecuted::execute();
    OpSeqDeviceLocking::instance()->sendAction(this);
}

std::string OpSeqActionUnlock::printParams(const std::string& indent)
{
    return "OpSeqActionUnlock" + printState(indent);
}
