#include "RemoteActFlowEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteActFlowEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemoteActFlowEventSig")
TYPED_OBJECT_DEFINE(RemoteActFlowEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteActFlowEventWrapperSig")

void RemoteActFlowEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeBase::serializeU32(flow, mode, cursor, remaining);
    SerializeBase::serializeU8(scaleCode, mode, cursor, remaining);
}

RemoteActFlowEventSig::RemoteActFlowEventSig(uint16_t socketId, uint32_t flow, uint8_t scaleCode)
    : RemoteFieldsSig(RemoteActFlowEventFields{flow, scaleCode}, socketId)
{
}

RemoteActFlowEventWrapperSig::RemoteActFlowEventWrapperSig(uint16_t socketId, uint32_t flow, uint8_t scaleCode)
    : RemoteFieldsSig(RemoteActFlowEventFields{flow, scaleCode}, WRAPPER_EVENT, socketId)
{
}

double scaledValue(int32_t value, int8_t code)
{
    // Dividing by the exact power of ten, rather than multiplying by its inexact inverse, keeps
    // 1234 at code 0 exactly 1.234.
    constexpr double POWERS_OF_TEN[] = {1000.0, 100.0, 10.0, 1.0, 10.0, 100.0, 1000.0};
    constexpr int8_t KEEP_CODE = 3;
    if (code < 0 || code > 6)
        return 0.0;
    return code < KEEP_CODE ? value / POWERS_OF_TEN[code] : value * POWERS_OF_TEN[code];
}
