/*
 * Carries a debug-shell command, to list or shut down connections, to the LAN transport.
 */
#include "LanDebugSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(LanDebugSig, SigBase, SignalType::KIND_SIGNAL, "LanDebugSig", &newTypedObject<LanDebugSig>)

LanDebugSig::LanDebugSig() = default;

LanDebugSig::LanDebugSig(uint8_t what) : command(what) {}

LanDebugSig::~LanDebugSig() = default;
