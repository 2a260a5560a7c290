#include "FCClusterSetErrorOnBeginOfNextFractionSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FCClusterSetErrorOnBeginOfNextFractionSig, SigBase, SignalType::KIND_SIGNAL, "FCClusterSetErrorOnBeginOfNextFractionSig")

FCClusterSetErrorOnBeginOfNextFractionSig::FCClusterSetErrorOnBeginOfNextFractionSig(int32_t errorNumber,
                                                                                     int32_t triggerType, int32_t param)
    : errorNumber(errorNumber), triggerType(triggerType), param(param)
{
}

FCClusterSetErrorOnBeginOfNextFractionSig::~FCClusterSetErrorOnBeginOfNextFractionSig() = default;
