/*
 * An empty mark sent behind other signals; its return shows they were taken.
 */
#include "LanSyncSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(LanSyncSig, SigBase, SignalType::KIND_SIGNAL, "LanSyncSig", &newTypedObject<LanSyncSig>)

LanSyncSig::LanSyncSig() = default;

LanSyncSig::~LanSyncSig() = default;
