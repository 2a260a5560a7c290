#include "EETagTimerSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(EETagTimerSig, SigBase, SignalType::KIND_SIGNAL, "EETagTimerSig")

EETagTimerSig::EETagTimerSig() = default;

EETagTimerSig::~EETagTimerSig() = default;
