#include "HybridCanDebugSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(HybridCanDebugSig, SigBase, SignalType::KIND_SIGNAL, "HybridCanDebugSig")

HybridCanDebugSig::HybridCanDebugSig(uint8_t debugCommand) : command(debugCommand) {}

HybridCanDebugSig::~HybridCanDebugSig() = default;
