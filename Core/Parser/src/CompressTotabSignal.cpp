#include "CompressTotabSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CompressTotabSignal, CompressBaseSignal, SignalType::KIND_SIGNAL, "CompressTotabSignal")

CompressTotabSignal::CompressTotabSignal(TotabSignal* totab) : CompressBaseSignal(totab) {}

CompressTotabSignal::~CompressTotabSignal() = default;
