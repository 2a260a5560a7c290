#include "RawDataInfoSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataInfoSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataInfoSignal",
                    &newTypedObject<RawDataInfoSignal>)

RawDataInfoSignal::RawDataInfoSignal() = default;

RawDataInfoSignal::~RawDataInfoSignal() = default;
