/*
 * Registers the two stumbling signals and caps a block's time at INFINITE; setting a time also
 * sets the block's reached mark.
 */
#include "StumblingSignals.h"

#include "SignalType.h"
#include "TimePatternSig.h"

TYPED_OBJECT_DEFINE(StumblingBlockSig, SigBase, SignalType::KIND_SIGNAL, "StumblingBlockSig")
TYPED_OBJECT_DEFINE(StumblingVolumeSig, SigBase, SignalType::KIND_SIGNAL, "StumblingVolumeSig")

void StumblingBlockSig::setTime(uint32_t value)
{
    time = value > TimePatternSig::INFINITE ? TimePatternSig::INFINITE : value;
    reached = 1;
}
