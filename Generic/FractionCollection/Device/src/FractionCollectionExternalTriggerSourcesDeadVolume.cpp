#include "FractionCollectionExternalTriggerSourcesDeadVolume.h"

#include "OSUtilClock.h"
#include "SignalType.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(FractionCollectionExternalTriggerSourcesDeadVolume, TypedObject, SignalType::KIND_OTHER,
                    "FractionCollectionExternalTriggerSourcesDeadVolume")

namespace
{
int32_t now()
{
    return static_cast<int32_t>(OSUtil::GetTime());
}
}  // namespace

FractionCollectionExternalTriggerSourcesDeadVolume::FractionCollectionExternalTriggerSourcesDeadVolume(
    int32_t kind, const std::string& name, double deadVolume)
    : kind(kind), name(name), deadVolume(deadVolume), lastAccess(now())
{
}

void FractionCollectionExternalTriggerSourcesDeadVolume::setValue(double value)
{
    deadVolume = value;
    touch();
}

void FractionCollectionExternalTriggerSourcesDeadVolume::touch()
{
    lastAccess = now();
}

std::string FractionCollectionExternalTriggerSourcesDeadVolume::toString() const
{
    return "    server: " + name + " deadVol: " + TraceFormat("%.3f", deadVolume) + "ul lastAccess " +
           std::to_string(lastAccess) + "\n";
}
