/*
 * Carries orders and answers between cluster client and valve. Switch types need the constructor
 * with a value, other types the one without; a mismatch panics.
 */
#include "PositionClusterClientSignal.h"

#include "Assertion.h"
#include "SignalType.h"
#include "SyncSignal.h"

TYPED_OBJECT_DEFINE(PositionClusterClientSignal, SigBase, SignalType::KIND_SIGNAL, "PositionClusterClientSignal")

PositionClusterClientSignal::PositionClusterClientSignal() = default;

PositionClusterClientSignal::PositionClusterClientSignal(int32_t type) : type(type)
{
    if (type == TYPE_SWITCH || type == TYPE_SWITCH_PATH)
        PANIC("switch without position");
}

PositionClusterClientSignal::PositionClusterClientSignal(int32_t type, uint8_t value, SyncSignal* sync)
    : type(type),
      value(value),
      sync(sync)
{
    if (type != TYPE_SWITCH && type != TYPE_SWITCH_PATH)
        PANIC("position without switch");
}

PositionClusterClientSignal::~PositionClusterClientSignal()
{
    delete sync;
}

// Hands ownership to the caller and clears the pointer, so the destructor does not delete the sync
// too.
SyncSignal* PositionClusterClientSignal::takeSync()
{
    SyncSignal* taken = sync;
    sync = nullptr;
    return taken;
}
