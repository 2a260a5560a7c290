/*
 * Builds the request that moves to a tray position for a given needle, and gives it a text form of
 * two lines.
 */
#include "FractionSetPositionSig.h"

#include "SignalType.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(FractionSetPositionSig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionSetPositionSig")

FractionSetPositionSig::FractionSetPositionSig(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t col, int32_t usedAs, FractionTrigger* trigger, int32_t needle, double actVolume, double runTime)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::SET_POSITION_SIG, trigger, runTime), tray(tray), rack(rack), unit(unit), row(row), col(col), usedAs(usedAs), needle(needle), actVolume(actVolume)
{
}

FractionSetPositionSig::~FractionSetPositionSig() = default;

std::string FractionSetPositionSig::toString() const
{
    // needleOffset is no constructor argument, so the text shows what was assigned to the member
    // afterwards. The volume is rounded to three decimals: 12.3456 prints as 12.346ul.
    return FractionCollectionHWIFSig::toString() +
           TraceFormat("\n    FractionSetPositionSig: tray %d, rack %d, unit %d, row %d, col %d, usedAs %d, needle: %d, "
                       "%dum, actVolume: %.3ful",
                       tray, rack, unit, row, col, usedAs, needle, needleOffset, actVolume);
}
