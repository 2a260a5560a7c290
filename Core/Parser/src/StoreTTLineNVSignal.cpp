#include "StoreTTLineNVSignal.h"

#include "FixedPoint.h"
#include "SignalType.h"
#include "TotabSignal.h"

TYPED_OBJECT_DEFINE(StoreTTLineNVSignal, CompressTotabSignal, SignalType::KIND_SIGNAL, "StoreTTLineNVSignal")

namespace
{
TotabSignal* copyOf(TotabSignal* instruction)
{
    return instruction != nullptr ? signalCast<TotabSignal>(instruction->clone()) : nullptr;
}
}  // namespace

StoreTTLineNVSignal::StoreTTLineNVSignal(TotabSignal* instruction, int32_t entryTime, bool hasParentSignal)
    : CompressTotabSignal(copyOf(instruction)), entryTime(entryTime), hasParentSignal(hasParentSignal)
{
}

StoreTTLineNVSignal::~StoreTTLineNVSignal() = default;

uint32_t minutesToScaledSeconds(const FixedPoint& value, int32_t n)
{
    FixedPoint copy(value);
    if (copy.getDecimals() != n)
        copy.shift(n - copy.getDecimals());
    return static_cast<uint32_t>(copy.getRawAt(n)) * 60u;
}
