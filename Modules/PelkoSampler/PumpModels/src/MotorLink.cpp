/*
 * Keeps a volume-model state matched to the motor's counts and direction, replacing it whole on
 * each rebuild rather than changing it. Until the first rebuild there is no state, and toString
 * then leaves the model's name and volume empty.
 */
#include "MotorLink.h"

#include "DefaultFloatText.h"
#include "VolumeModel.h"
#include "VolumeModelState.h"

MotorLink::MotorLink(const PumpLimits& limits, int countsPerTurn, bool countsForward, OLStepperMotorOpSeqDev* motor,
                     OLStepperTargetUpdate* moveControl)
    : limits(limits), PositionCountsPerTurn(countsPerTurn), CountsFwdOnTransportFromNeedleToValve(countsForward),
      motor(motor), moveControl(moveControl)
{
}

// Defined here because unique_ptr needs the complete VolumeModelState to delete it, and the header
// only declares that class.
MotorLink::~MotorLink() = default;

void MotorLink::rebuild(double volumePerTurn, int startPosition, bool side)
{
    // Taken as a copy, so the phase of the old model survives the reset below; the first call
    // starts from the defaults.
    VolumeModelParams params = state ? state->getModel().getParams() : VolumeModelParams{};
    params.volumePerTurn = volumePerTurn;
    params.positionCountsPerTurn = static_cast<uint32_t>(PositionCountsPerTurn);
    params.direction = CountsFwdOnTransportFromNeedleToValve;
    state.reset();
    state = std::make_unique<VolumeModelState>(type, params, startPosition, side);
    // The state clamps the type, so a wanted 5 reads back as 1.
    type = state->getType();
}

std::string MotorLink::toString() const
{
    std::string text = "PositionCountsPerTurn=" + std::to_string(PositionCountsPerTurn) +
                       ", CountsFwdOnTransportFromNeedleToValve=" +
                       std::to_string(CountsFwdOnTransportFromNeedleToValve ? 1 : 0) +
                       ", SetSpeed_RPM_Plateau=" + DefaultFloatText(SetSpeed_RPM_Plateau) + "\n";
    if (state)
        text += " MPSM=" + state->getModel().getName() +
                ", VolumePerTurn_ul=" + DefaultFloatText(state->getModel().getParams().volumePerTurn);
    else
        text += " MPSM=, VolumePerTurn_ul=";
    return text + "\n StopPositionSet=" + std::to_string(StopPositionSet ? 1 : 0) +
           ", StopPosition=" + std::to_string(StopPosition);
}
