#include "TIntControlSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TIntControlSignal, SigBase, SignalType::KIND_SIGNAL, "TIntControlSignal")

TIntControlSignal::TIntControlSignal(int32_t first, int32_t second) : first(first), second(second) {}

TIntControlSignal::~TIntControlSignal() = default;
