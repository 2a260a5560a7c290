/*
 * Signal that names a source by number and carries a scan and an active flag, filled by its
 * constructor.
 */
#include "RawDataStopSourceSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataStopSourceSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataStopSourceSignal",
                    &newTypedObject<RawDataStopSourceSignal>)

RawDataStopSourceSignal::RawDataStopSourceSignal(uint16_t source, bool scan, bool active)
    : sourceNumber(source), scan(scan), active(active)
{
}
