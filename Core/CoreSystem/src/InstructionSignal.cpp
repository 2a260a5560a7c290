#include "InstructionSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(InstructionSignal, SigBase, SignalType::KIND_SIGNAL, "InstructionSignal")

InstructionSignal::InstructionSignal() = default;

InstructionSignal::InstructionSignal(const std::string& instruction) : instruction(instruction) {}

InstructionSignal::~InstructionSignal() = default;

bool InstructionSignal::setTag(int32_t value, int32_t key)
{
    if (tagKey != 0 || key == 0)
        return false;
    tagValue = value;
    tagKey = key;
    return true;
}

bool InstructionSignal::clearTag(int32_t key)
{
    if (key != tagKey)
        return false;
    tagKey = 0;
    return true;
}
