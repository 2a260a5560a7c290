/*
 * Adds a mark that tells a device whether an action arrives as a fresh request or as one coming
 * back.
 */
#include "OpSeqActionExecuted.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionExecuted, OpSeqAction, SignalType::KIND_SIGNAL, "OpSeqActionExecuted")

OpSeqActionExecuted::OpSeqActionExecuted() = default;

OpSeqActionExecuted::~OpSeqActionExecuted() = default;

void OpSeqActionExecuted::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    OpSeqAction::SerializeData(mode, cursor, remaining);
    serializeBool(justExecuted, mode, cursor, remaining);
}

void OpSeqActionExecuted::execute()
{
    OpSeqAction::execute();
    // Set before a subclass sends the action, so that the receiver finds it.
    justExecuted = true;
}

std::string OpSeqActionExecuted::printState(const std::string& indent)
{
    return (justExecuted ? ", Just Executed" : "") + OpSeqAction::printState(indent);
}

OpSeqActionExecuted* OpSeqActionExecuted::cloneAction()
{
    return castClone<OpSeqActionExecuted>(clone());
}

// Reads and clears in one step: after execute the first call gives true, the next false.
bool OpSeqActionExecuted::takeJustExecuted()
{
    const bool was = justExecuted;
    justExecuted = false;
    return was;
}
