#include "CloseResultCuSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CloseResultCuSignal, SigBase, SignalType::KIND_SIGNAL, "CloseResultCuSignal",
                    &newTypedObject<CloseResultCuSignal>)

CloseResultCuSignal::CloseResultCuSignal() = default;

CloseResultCuSignal::CloseResultCuSignal(int32_t cuId) : cuId(cuId) {}
