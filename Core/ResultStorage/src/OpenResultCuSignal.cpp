#include "OpenResultCuSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpenResultCuSignal, SigBase, SignalType::KIND_SIGNAL, "OpenResultCuSignal",
                    &newTypedObject<OpenResultCuSignal>)

OpenResultCuSignal::OpenResultCuSignal() = default;

OpenResultCuSignal::OpenResultCuSignal(const std::string& sourceName, int32_t controllerId, int32_t cuId)
    : sourceName(sourceName), controllerId(controllerId), cuId(cuId)
{
}
