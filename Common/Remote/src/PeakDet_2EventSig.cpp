#include "PeakDet_2EventSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(PeakDet_2EventSig, PeakDetEventSig, SignalType::KIND_SIGNAL, "PeakDet_2EventSig")

PeakDet_2EventSig::PeakDet_2EventSig() = default;

void PeakDet_2EventSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    PeakDetEventSig::SerializeData(mode, cursor, remaining);
    serializeU32(signalId, mode, cursor, remaining);
}
