/*
 * Defines the typed signal that carries a kind and a column location to the column handler.
 */
#include "ColumnTagSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ColumnTagSignal, SigBase, SignalType::KIND_SIGNAL, "ColumnTagSignal")

ColumnTagSignal::ColumnTagSignal() = default;

ColumnTagSignal::ColumnTagSignal(int32_t kind, uint8_t location) : location(location), kind(kind) {}

ColumnTagSignal::~ColumnTagSignal() = default;
