#include "RotaryValveInfoSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RotaryValveInfoSig, SigBase, SignalType::KIND_SIGNAL, "RotaryValveInfoSig")

RotaryValveInfoSig::RotaryValveInfoSig() = default;

RotaryValveInfoSig::RotaryValveInfoSig(const Record& record) : record(record) {}

RotaryValveInfoSig::~RotaryValveInfoSig() = default;
