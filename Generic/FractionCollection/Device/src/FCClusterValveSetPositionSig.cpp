#include "FCClusterValveSetPositionSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FCClusterValveSetPositionSig, SigBase, SignalType::KIND_SIGNAL, "FCClusterValveSetPositionSig")

FCClusterValveSetPositionSig::FCClusterValveSetPositionSig(int32_t position) : position(position) {}

FCClusterValveSetPositionSig::~FCClusterValveSetPositionSig() = default;
