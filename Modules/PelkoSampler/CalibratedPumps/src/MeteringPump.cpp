/*
 * Builds one metering pump from its configuration and converts between its volumes, counts and
 * speeds. The constructor creates the motor with a move control that fits the pump, then connects
 * both to link, which holds the limits and the volume model. Later changes of the nominal volume
 * or model type go through link first and are then written to the registry.
 */
#include "MeteringPump.h"

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CAVariant.h"
#include "CyclicInt.h"
#include "DiagCounter.h"
#include "DiagKinds.h"
#include "FPGADriver.h"
#include "OLStepperEncDrive.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OLStepperRetargetEncMoveControl.h"
#include "OLStepperStepMoveControl.h"
#include "VolumeModel.h"
#include "VolumeModelState.h"

#include <climits>
#include <cmath>

namespace
{
// The precision pump's stop may be moved up to this far past a target the motor is about to reach.
constexpr uint32_t ALLOWED_OVERRUN_COUNTS = 250;

constexpr int32_t MAX_SPEED_CNTS = 34000;
// A move starts at the lower of this and its own speed: the pumps run their moves at the asked speed from
// the start, without a ramp, so that the volume passes at the speed the job was given.
constexpr int32_t MIN_SPEED = MAX_SPEED_CNTS;
constexpr int32_t DEFAULT_SPEED = 1000;
constexpr int32_t DEFAULT_CURRENT = 20;
constexpr int32_t HOLD_CURRENT = 0;
constexpr int32_t DEFAULT_ACCEL = 10;

// The test on positionRegister is the one by which the constructor picks the move control; the two
// must agree.
OLStepperMotorConfig motorConfig(const MeteringPump::Config& pump, OLStepperMoveControl* control)
{
    return OLStepperMotorConfig::inDriveBlock(
        pump.motorId, pump.name, pump.motorBlock, pump.positionRegister != 0, control,
        {DEFAULT_SPEED, DEFAULT_CURRENT, HOLD_CURRENT, DEFAULT_ACCEL, MIN_SPEED, MAX_SPEED_CNTS});
}

// A pump without a type entry gets the high-flow limits; otherwise the registry's type decides.
PumpLimits limitsOf(const MeteringPump::Config& pump)
{
    if (pump.typeEntry == nullptr)
        return PumpLimits::forHighFlow();
    return PumpLimits::forPrecisionType(pump.typeEntry->Get().GetInt());
}
}  // namespace

// link starts with null pointers because the motor does not exist yet; the body fills them in
// before the first rebuild.
MeteringPump::MeteringPump(const Config& config, FPGADriver* driver)
    : fpga(driver), name(config.name), moveControl(nullptr), positionRegister(config.positionRegister),
      statusRegister(config.statusRegister), countsPerTurn(config.countsPerTurn),
      indexToleranceDivisor(config.indexToleranceDivisor), sources(config.sources), nominalEntry(config.nominalEntry),
      typeEntry(config.typeEntry), link(limitsOf(config), config.countsPerTurn, true, nullptr, nullptr)
{
    OLStepperMoveControl* control = nullptr;
    if (positionRegister != 0)
    {
        auto* retarget = new OLStepperRetargetEncMoveControl(false, 0, ALLOWED_OVERRUN_COUNTS);
        // Points into the retarget control, so it is valid just as long as that object lives. It
        // stays null for a pump without a position register.
        moveControl = &retarget->getTargetUpdate();
        control = retarget;
    }
    else
    {
        control = new OLStepperStepMoveControl();
    }
    motor = std::make_unique<OLStepperMotorOpSeqDev>(motorConfig(config, control));
    link.motor = motor.get();
    link.moveControl = moveControl;
    link.CountsFwdOnTransportFromNeedleToValve = direction;
    link.type = typeEntry != nullptr ? typeEntry->Get().GetInt() : 0;
    link.limits.setNominal(nominalEntry->Get().GetDouble());
    link.rebuild(link.limits.VolumePerTurn_ul_nom, 0, false);
}

// Defined here, where the motor's and the counter's types are complete, as unique_ptr needs to
// delete them.
MeteringPump::~MeteringPump() = default;

// Zero is also the answer without a register or driver, so it does not prove that the pump stands
// at 0.
int32_t MeteringPump::readPosition() const
{
    return positionRegister != 0 && fpga != nullptr ? fpga->GetRegister32Signed(positionRegister) : 0;
}

uint32_t MeteringPump::readStatus() const
{
    return statusRegister != 0 && fpga != nullptr ? fpga->GetRegister32(statusRegister) : 0;
}

int32_t MeteringPump::motorPosition() const
{
    OLStepperEncDrive& drive = motor->getDrive();
    return drive.hasEncoder() ? drive.readEncoder() : drive.readSteps();
}

// Sets both counters where there is an encoder, so that steps and encoder agree and motorPosition
// reads the new value from either.
void MeteringPump::setMotorPosition(int32_t position)
{
    OLStepperEncDrive& drive = motor->getDrive();
    drive.writeSteps(position);
    if (drive.hasEncoder())
        drive.writeEncoder(position);
}

int32_t MeteringPump::countsPerSecond(double rpm) const
{
    // Rounds to the nearest count: 1000 counts per turn at 25 rpm are 416.67, giving 417.
    return static_cast<int32_t>(std::floor(countsPerTurn * rpm / 60 + 0.5));
}

bool MeteringPump::volumeFits(double volume, double volumePerTurn) const
{
    // Adds two turns of reserve to the rounded counts: 250 ul at 100 ul and 1000 counts per turn
    // need 2500 + 2000 = 4500. Working in double avoids integer overflow for huge volumes.
    const double counts = std::floor(volume / volumePerTurn * countsPerTurn + 0.5) + 2.0 * countsPerTurn;
    return counts <= static_cast<double>(counterMask);
}

bool MeteringPump::requiresIndex() const
{
    return link.getState() != nullptr && link.getState()->getModel().getParams().requiresIndex;
}

// Does not check the range; the caller has to.
void MeteringPump::setNominalVolumePerTurn(double value)
{
    link.limits.setNominal(value);
    link.rebuild(value, 0, false);
    CARegUpdateJob update;
    update.Set(*nominalEntry, CAVariant(value));
}

bool MeteringPump::setVolumeModelType(int type)
{
    if (typeEntry == nullptr)
        return false;
    link.type = type;
    link.rebuild(nominalVolumePerTurn(), 0, false);
    CARegUpdateJob update;
    update.Set(*typeEntry, CAVariant(link.type));
    // Read before the limits are replaced as a whole, then set into the new ones.
    const double nominal = nominalVolumePerTurn();
    link.limits = PumpLimits::forPrecisionType(link.type);
    link.limits.setNominal(nominal);
    return true;
}

void MeteringPump::createDiagCounter()
{
    // A repeated call keeps the existing counter.
    if (!diagCounter)
        diagCounter = std::make_unique<DiagCounter>(name, DIAG_NVRAM, 0);
}
