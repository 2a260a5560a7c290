/*
 * Marks itself as just executed and hands itself to the locking device; the rest of its behaviour
 * comes from OpSeqActionGeneric.
 */
#include "OpSeqActionDumpState.h"

#include "OpSeqDeviceLocking.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionDumpState, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "OpSeqActionDumpState",
                    &newTypedObject<OpSeqActionDumpState>)

OpSeqActionDumpState::OpSeqActionDumpState() = default;

OpSeqActionDumpState::~OpSeqActionDumpState() = default;

void OpSeqActionDumpState::execute()
{
    OpSeqActionExecuted::execute();
    // Must come last: the device may already be working on the action afterwards.
    OpSeqDeviceLocking::instance()->sendAction(this);
}

std::string OpSeqActionDumpState::printParams(const std::string& indent)
{
    return "OpSeqActionDumpState" + printState(indent);
}
