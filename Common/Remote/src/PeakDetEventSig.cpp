#include "PeakDetEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(PeakDetEventSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "PeakDetEventSig")

PeakDetEventSig::PeakDetEventSig() : RemoteWrapperSig(WRAPPER_EVENT, 0) {}

void PeakDetEventSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeU16(event, mode, cursor, remaining);
    serializeU32(eventTime, mode, cursor, remaining);
}
