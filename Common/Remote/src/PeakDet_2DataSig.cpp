#include "PeakDet_2DataSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(PeakDet_2DataSig, PeakDetDataSig, SignalType::KIND_SIGNAL, "PeakDet_2DataSig")

PeakDet_2DataSig::PeakDet_2DataSig() = default;

void PeakDet_2DataSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    PeakDetDataSig::SerializeData(mode, cursor, remaining);
    serializeU32(signalId, mode, cursor, remaining);
}
