#include "FennoPowerDataSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FennoPowerDataSig, SigBase, SignalType::KIND_SIGNAL, "FennoPowerDataSig")

FennoPowerDataSig::FennoPowerDataSig() = default;

FennoPowerDataSig::FennoPowerDataSig(double power) : power(power) {}

FennoPowerDataSig::~FennoPowerDataSig() = default;
