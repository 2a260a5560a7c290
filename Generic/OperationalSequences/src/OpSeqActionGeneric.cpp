/*
 * Extends an executed action by a channel number, which is carried in the stream and shown in the
 * dump.
 */
#include "OpSeqActionGeneric.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionGeneric, OpSeqActionExecuted, SignalType::KIND_SIGNAL, OpSeqActionGeneric::CLASS_ID,
                    "OpSeqActionGeneric", &newTypedObject<OpSeqActionGeneric>)

OpSeqActionGeneric::OpSeqActionGeneric() = default;

OpSeqActionGeneric::~OpSeqActionGeneric() = default;

// The channel follows the base fields, in reading as in writing.
void OpSeqActionGeneric::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    OpSeqActionExecuted::SerializeData(mode, cursor, remaining);
    serializeI32(channel, mode, cursor, remaining);
}

std::string OpSeqActionGeneric::printParams(const std::string& indent)
{
    return "OpSeqActionGeneric" + printState(indent);
}

// Puts the channel in front of the base text: channel 3 gives ", Device 3" and then the state.
std::string OpSeqActionGeneric::printState(const std::string& indent)
{
    return ", Device " + std::to_string(channel) + OpSeqActionExecuted::printState(indent);
}

OpSeqActionGeneric* OpSeqActionGeneric::cloneAction()
{
    return castClone<OpSeqActionGeneric>(clone());
}
