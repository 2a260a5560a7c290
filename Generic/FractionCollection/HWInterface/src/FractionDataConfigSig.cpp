/*
 * Builds the signal that carries firstRawDataSource, an unsigned 16-bit number, so its range is 0
 * to 65535.
 */
#include "FractionDataConfigSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionDataConfigSig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionDataConfigSig")

FractionDataConfigSig::FractionDataConfigSig(uint16_t firstRawDataSource)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::FRACTIONDATA_CONFIG_SIG), firstRawDataSource(firstRawDataSource)
{
}

FractionDataConfigSig::~FractionDataConfigSig() = default;
