#include "StumblingSignals.h"

#include "SignalType.h"
#include "TimePatternSig.h"

TYPED_OBJECT_DEFINE(StumblingBlockSig, SigBase, SignalType::KIND_SIGNAL, "StumblingBlockSig")
TYPED_OBJECT_DEFINE(StumblingGoalSig, SigBase, SignalType::KIND_SIGNAL, "StumblingGoalSig")
TYPED_OBJECT_DEFINE(StumblingVolumeSig, SigBase, SignalType::KIND_SIGNAL, "StumblingVolumeSig")

void StumblingBlockSig::setTime(uint32_t value)
{
    time = value > TimePatternSig::INFINITE ? TimePatternSig::INFINITE : value;
    reached = 1;
}

StumblingGoalSig::StumblingGoalSig(uint32_t time) : time(time), infinite(time == TimePatternSig::INFINITE ? 1 : 0) {}
