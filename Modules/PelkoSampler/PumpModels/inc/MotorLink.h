#pragma once

#include "PumpLimits.h"

#include <memory>
#include <string>

class OLStepperMotorOpSeqDev;
class OLStepperTargetUpdate;
class VolumeModelState;

// What ties a metering pump's volumes to its motor: the wanted volume-model type and the model state of
// the current move, the pump's limits, its counts per turn and counting direction, its motor device and
// the stop interface of its move control (none when the control has none), the speed of the move being
// run and the stop position the bubble sensor set. Used on the pumps device's thread only.
class MotorLink
{
public:
    MotorLink(const PumpLimits& limits, int countsPerTurn, bool countsForward, OLStepperMotorOpSeqDev* motor,
              OLStepperTargetUpdate* moveControl);
    ~MotorLink();

    // A new model state with the given volume per turn (other parameters kept from the current model).
    void rebuild(double volumePerTurn, int startPosition, bool side);
    std::string toString() const;

    // No state before the first rebuild.
    VolumeModelState* getState() const { return state.get(); }

    int type = 0;
    PumpLimits limits;
    int PositionCountsPerTurn;
    bool CountsFwdOnTransportFromNeedleToValve;
    OLStepperMotorOpSeqDev* motor;
    OLStepperTargetUpdate* moveControl;
    double SetSpeed_RPM_Plateau = 0;
    bool StopPositionSet = false;
    int StopPosition = 0;

private:
    std::unique_ptr<VolumeModelState> state;
};
