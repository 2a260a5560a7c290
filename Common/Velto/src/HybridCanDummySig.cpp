#include "HybridCanDummySig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(HybridCanDummySig, SigBase, SignalType::KIND_SIGNAL, "HybridCanDummySig")

HybridCanDummySig::HybridCanDummySig() = default;

HybridCanDummySig::~HybridCanDummySig() = default;
