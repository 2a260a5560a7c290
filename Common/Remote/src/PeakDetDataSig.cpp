#include "PeakDetDataSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(PeakDetDataSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "PeakDetDataSig")

PeakDetDataSig::PeakDetDataSig() : RemoteWrapperSig(WRAPPER_COMMAND, 0) {}

void PeakDetDataSig::SerializeData(int32_t serializeMode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(serializeMode, cursor, remaining);
    serializeU16(mode, serializeMode, cursor, remaining);
    if (mode == MODE_WITH_WORD)
    {
        serializeI16(mode4Word, serializeMode, cursor, remaining);
        return;
    }
    serializeU32(threshold, serializeMode, cursor, remaining);
    serializeI32(upslope, serializeMode, cursor, remaining);
    serializeU32(downslope, serializeMode, cursor, remaining);
    serializeI32(reservedSlope, serializeMode, cursor, remaining);
    serializeU32(upperThreshold, serializeMode, cursor, remaining);
    serializeI32(timeout, serializeMode, cursor, remaining);
}
