#include "VeltoStartSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoStartSig, SigBase, SignalType::KIND_SIGNAL, "VeltoStartSig")

VeltoStartSig::VeltoStartSig() = default;

VeltoStartSig::~VeltoStartSig() = default;
