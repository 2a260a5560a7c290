#include "UncompressTotabSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(UncompressTotabSignal, CompressBaseSignal, SignalType::KIND_SIGNAL, "UncompressTotabSignal")

UncompressTotabSignal::UncompressTotabSignal(const std::string& bytes) : CompressBaseSignal(bytes) {}

UncompressTotabSignal::~UncompressTotabSignal() = default;
