#include "FennoPowerLimitSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FennoPowerLimitSig, SigBase, SignalType::KIND_SIGNAL, "FennoPowerLimitSig")

FennoPowerLimitSig::FennoPowerLimitSig() = default;

FennoPowerLimitSig::FennoPowerLimitSig(double limit, bool immediate) : limit(limit), immediate(immediate) {}

FennoPowerLimitSig::~FennoPowerLimitSig() = default;
