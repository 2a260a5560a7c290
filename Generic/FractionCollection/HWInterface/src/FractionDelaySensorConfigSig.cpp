/*
 * Builds the signal that carries three delay settings as doubles and an integer of capabilities,
 * all stored as given; the base class gets the type alone, without a run time.
 */
#include "FractionDelaySensorConfigSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FractionDelaySensorConfigSig, FractionCollectionHWIFSig, SignalType::KIND_SIGNAL, "FractionDelaySensorConfigSig")

FractionDelaySensorConfigSig::FractionDelaySensorConfigSig(double sensorToValve, double valveToTip, double cancelAdvance, int32_t capabilities)
    : FractionCollectionHWIFSig(FractionCollectionHWIFSig::DELAYSENSOR_CONFIG_SIG), sensorToValve(sensorToValve), valveToTip(valveToTip), cancelAdvance(cancelAdvance), capabilities(capabilities)
{
}

FractionDelaySensorConfigSig::~FractionDelaySensorConfigSig() = default;
