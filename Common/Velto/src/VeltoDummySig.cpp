#include "VeltoDummySig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoDummySig, SigBase, SignalType::KIND_SIGNAL, "VeltoDummySig")

VeltoDummySig::VeltoDummySig() = default;

VeltoDummySig::~VeltoDummySig() = default;
