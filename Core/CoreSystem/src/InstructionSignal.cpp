/*
 * Carries an instruction line to a parser process and can hold one tag, a value protected by a
 * key. A tag key of 0 means untagged.
 */
#include "InstructionSignal.h"

#include "OSUtilSignal.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(InstructionSignal, SigBase, SignalType::KIND_SIGNAL, "InstructionSignal")

InstructionSignal::InstructionSignal() = default;

InstructionSignal::InstructionSignal(const std::string& instruction) : instruction(instruction) {}

InstructionSignal::~InstructionSignal() = default;

void InstructionSignal::sendUnanswered(int32_t parserPid, const std::string& line)
{
    auto* instruction = new InstructionSignal(line);
    // Set before sending, because the signal belongs to the receiver afterwards.
    instruction->setNoAnswer(1);
    OSUtil::Send(instruction, parserPid);
}

void InstructionSignal::sendUnanswered(int32_t parserPid, std::span<const char* const> lines)
{
    for (const char* line : lines)
        sendUnanswered(parserPid, line);
}

bool InstructionSignal::setTag(int32_t value, int32_t key)
{
    // An existing tag is never overwritten, and key 0 is refused because it marks the untagged
    // state.
    if (tagKey != 0 || key == 0)
        return false;
    tagValue = value;
    tagKey = key;
    return true;
}

bool InstructionSignal::clearTag(int32_t key)
{
    // After setTag(5, 9), clearTag(8) fails and clearTag(9) succeeds. Only the key is reset;
    // tagValue keeps its old number.
    if (key != tagKey)
        return false;
    tagKey = 0;
    return true;
}
