/*
 * Sends itself to the wait device with a time in milliseconds. It derives directly from
 * OpSeqAction and so has no just-executed mark.
 */
#include "OpSeqActionWait.h"

#include "OpSeqDeviceWait.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionWait, OpSeqAction, SignalType::KIND_SIGNAL, OpSeqActionWait::CLASS_ID, "OpSeqActionWait",
                    &newTypedObject<OpSeqActionWait>)

OpSeqActionWait::OpSeqActionWait(uint32_t waitTimeMs) : waitTime(waitTimeMs) {}

OpSeqActionWait::~OpSeqActionWait() = default;

void OpSeqActionWait::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    OpSeqAction::SerializeData(mode, cursor, remaining);
    serializeU32(waitTime, mode, cursor, remaining);
}

// The device counts the time down in periods: with 25 ms and a period of 10, two ticks leave 15
// and 5, and the third finds it due.
void OpSeqActionWait::execute()
{
    OpSeqAction::execute();
    sendToDevice(OpSeqDeviceWait::instance()->GetPid(), nullptr, "OpSeqDeviceWait");
}

std::string OpSeqActionWait::printParams(const std::string& indent)
{
    return "OpSeqActionWait" + printState(indent);
}

std::string OpSeqActionWait::printState(const std::string& indent)
{
    return ", " + std::to_string(waitTime) + "ms" + OpSeqAction::printState(indent);
}

OpSeqActionWait* OpSeqActionWait::cloneAction()
{
    return castClone<OpSeqActionWait>(clone());
}
