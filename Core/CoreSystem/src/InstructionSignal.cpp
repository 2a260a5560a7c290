#include "InstructionSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(InstructionSignal, SigBase, SignalType::KIND_SIGNAL, "InstructionSignal")

InstructionSignal::InstructionSignal() = default;

InstructionSignal::InstructionSignal(const std::string& instruction) : instruction(instruction) {}

InstructionSignal::~InstructionSignal() = default;
