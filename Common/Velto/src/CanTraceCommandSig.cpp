#include "CanTraceCommandSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CanTraceCommandSig, SigBase, SignalType::KIND_SIGNAL, "CanTraceCommandSig")

CanTraceCommandSig::CanTraceCommandSig() : command(ON) {}

CanTraceCommandSig::CanTraceCommandSig(uint32_t command) : command(command) {}

CanTraceCommandSig::~CanTraceCommandSig() = default;
