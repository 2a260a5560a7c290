#include "FractionCollectionExternalTriggerSource.h"

#include "FractionTrigger.h"
#include "FractionTriggerSignal.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionCollectionExternalTriggerSource, TypedObject, SignalType::KIND_OTHER,
                    "FractionCollectionExternalTriggerSource")

namespace
{
const char* kindName(int32_t kind)
{
    switch (kind)
    {
    case FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION: return "PeakDetection";
    case FractionCollectionExternalTriggerSource::KIND_PEAK_DETECTION_2: return "PeakDetection_2";
    case FractionCollectionExternalTriggerSource::KIND_GPIO: return "GPIO";
    default: return "not used";
    }
}
}  // namespace

FractionCollectionExternalTriggerSource::FractionCollectionExternalTriggerSource(int32_t targetPid, uint16_t key,
                                                                                 int32_t kind, const std::string& name)
    : kind(kind), key(key), name(name), targetPid(targetPid)
{
}

FractionCollectionExternalTriggerSource::~FractionCollectionExternalTriggerSource() = default;

std::string FractionCollectionExternalTriggerSource::toString() const
{
    return "\n    ExternalTriggerSource: " + name + " (" + kindName(kind) + ")" + "\n        RSID:       " +
           (key == 0 ? std::string("invalid") : std::to_string(key));
}

void FractionCollectionExternalTriggerSource::sendTrigger(int32_t type, int32_t runTimeMs, int32_t delayMode,
                                                          int32_t signalId) const
{
    auto* trigger = new FractionTrigger(type, runTimeMs / 1000.0, 0.0, 0.0,
                                        0, 0.0, false);
    trigger->setSourceKind(kind);
    trigger->setSourceName(name);
    trigger->setSignalId(signalId);
    trigger->setDelayMode(delayMode);
    OSUtil::Send(new FractionTriggerSignal(trigger), OSUtil::GetCurrentPid());
}
