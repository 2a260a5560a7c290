/*
 * Turns theta angles, speeds and accelerations into motor counts from the gear ratio and turn
 * sense of the held drive object, or of a built-in set when there is none. The constructor fills
 * the sets and limits and computes the factors, so conversions work at once. Each range check of a
 * new set ends by recomputing the factors, which keeps the conversions in step with
 * currentDriveParams. The class owns the container that the base class only points to.
 */
#include "ThetaMotor.h"

#include "ODFObject_PelkoThetaDrive.h"
#include "ODF_LocalObjectContainer.h"
#include "RegistryEntries.h"
#include "Trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
TraceScope thetaScope("ThetaMotor");

// Counts of the motor's encoder per turn of the motor.
constexpr double COUNTS_PER_MOTOR_TURN = 65536.0;
// Both reference blocks lie beyond these angles, on either side of the travel.
constexpr double LOWER_BLOCK_LIMIT = -11.0;
constexpr double UPPER_BLOCK_LIMIT = 371.0;
constexpr int32_t INDEX_SEARCH_WIGGLE_TIME_MS = 500;
constexpr int32_t POSITION_DEVIATION_CURRENT_LIMIT_MA = 600;
constexpr uint32_t SPEED_P = 0x30001;
constexpr uint32_t SPEED_I = 0x30009;

const DriveParams DEFAULT_SET(2, 50.0, -1, -13.0, 373.0, 1.0, 1000, 1000, 210.0, 30.0, 600.0, 1.5);
// The lowest gear ratio of 0.9 keeps the factors, which the conversions divide by, away from zero.
const DriveParams MINIMUM_SET(2, 0.9, -1, -23.0, -23.0, 0.1, 100, 100, 50.0, 5.0, 50.0, 0.5);
const DriveParams MAXIMUM_SET(2, 100.0, -1, 383.0, 383.0, 5.0, 2500, 2500, 720.0, 100.0, 1.2e3, 1.5);

std::string upperCase(std::string text)
{
    // toupper is undefined for negative char values, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

double clamped(double value, double minimum, double maximum)
{
    return std::min(std::max(value, minimum), maximum);
}
}  // namespace

ThetaMotor::ThetaMotor(int32_t axisNumber, const char* name, uint32_t registerBaseA, uint32_t registerBaseB,
                       int32_t ownerPid, double periodMs)
    : PelkoBLDCMotor(axisNumber, axisNumber + 1, name, registerBaseA, registerBaseB, ownerPid, periodMs,
                     ERROR_PARAMETER),
      container(std::make_unique<ODF_LocalObjectContainer>("ThetaDrive", ODFObject_PelkoThetaDrive::classId(),
                                                           &RegistryEntries::ROBOT_ThetaDriveParams, false))
{
    setTraceIdentity(thetaScope, "theta");
    setDriveObjectContainer(container.get(), "ThetaDrivePP_R1");
    defaultDriveParams = DEFAULT_SET;
    currentDriveParams = DEFAULT_SET;
    minDriveParams = MINIMUM_SET;
    maxDriveParams = MAXIMUM_SET;
    // Conversions are defined from the start, before INIT phase 3 brings the drive object.
    computeFactors(currentDriveParams);
    MotorDefaultParams params = getMotorDefaultParams();
    params.IndexSearchWiggleTime = INDEX_SEARCH_WIGGLE_TIME_MS;
    setMotorDefaultParams(params);
    ContinuousMonitorConfig monitor = getDrive().getContinuousMonitorConfig();
    monitor.PosDevDetectionMode = 0;
    monitor.PosDev_CurrentLimit_mA = POSITION_DEVIATION_CURRENT_LIMIT_MA;
    getDrive().setContinuousMonitorConfig(monitor);
}

ThetaMotor::~ThetaMotor()
{
    // The base class outlives the container member, so its pointer is cleared before the container
    // goes.
    setDriveObjectContainer(nullptr, "");
    container.reset();
}

void ThetaMotor::onTagEvent(TagEventSig* signal)
{
    PelkoBLDCMotor::onTagEvent(signal);
    getTag().registers().setControllerModeRegisters(SPEED_P, SPEED_I, 0);
}

const char* ThetaMotor::positionUnit() const { return "deg"; }

// Adds half a count and cuts toward zero, so equal angles on either side can differ by one count.
// With gear ratio 50 and a negative turn sense, 10 deg is -91022.2 and gives -91021, while -10 deg
// gives 91022.
int32_t ThetaMotor::positionToCounts(double position) const
{
    return static_cast<int32_t>(std::trunc(positionFactor * position + 0.5));
}

double ThetaMotor::countsToPosition(int32_t counts) const { return counts / positionFactor; }
const char* ThetaMotor::speedUnit() const { return "deg/s"; }

// Zero is a valid speed here and gives 0, unlike on the linear axes; a negative speed gives -1.
double ThetaMotor::speedToCounts(double speed) const
{
    return speed >= 0 ? std::floor(speedFactor * speed / 1000.0 + 0.5) : -1.0;
}

double ThetaMotor::countsToSpeed(double counts) const { return counts >= 0 ? counts * 1000.0 / speedFactor : -1.0; }
const char* ThetaMotor::accUnit() const { return "deg/s^2"; }
double ThetaMotor::accToCounts(double acc) const { return acc > 0 ? speedFactor * acc / 1000000.0 : -1.0; }
double ThetaMotor::countsToAcc(double counts) const { return counts > 0 ? counts * 1000000.0 / speedFactor : -1.0; }
void ThetaMotor::onModuleSetup() {}

// Compares the persisted name, not the loaded object, without regard to case: thetadrive25 leads
// to ThetaDriveLP2_25. The first match ends the search; without a match the object loaded before
// stays.
void ThetaMotor::replaceDeprecatedDriveObject()
{
    struct Replacement
    {
        const char* deprecated;
        const char* replacement;
    };
    static const Replacement replacements[] = {
        {"ThetaDrive25", "ThetaDriveLP2_25"},
        {"ThetaDrive50", "ThetaDriveLP2_50"},
        {"ThetaDrivePP_R2pre", "ThetaDrivePP_R2"},
    };
    const std::string persisted = upperCase(container->GetRegistryNameKey());
    for (const Replacement& each : replacements)
    {
        if (persisted == upperCase(each.deprecated))
        {
            selectDriveObject("replace deprecated", each.replacement);
            return;
        }
    }
}

void ThetaMotor::applyStoredDriveParams()
{
    // The cast gives null both for an empty container and for an object of another type, and both
    // fall back to the default set.
    const auto* object = dynamic_cast<const ODFObject_PelkoDriveBase*>(container->GetLocalObject());
    if (object == nullptr)
    {
        PelkoBLDCMotor::applyStoredDriveParams();
        return;
    }
    updateAndRangeCheckDriveParams(object->params);
    reportMotorData("using registry", "", heldObjectName(), true);
}

// After the general limits, the larger of the two block values is taken as the upper block and
// moved to 371 or above, the smaller to -11 or below. A reference block of 0 and a second of 100
// become -11 and 371. Equal values make the reference block the upper one.
void ThetaMotor::updateAndRangeCheckDriveParams(const DriveParams& params)
{
    TRACE_STREAM(thetaScope, 1, "ThetaMotor::updateAndRangeCheckDriveParams");
    PelkoBLDCMotor::updateAndRangeCheckDriveParams(params);
    DriveParams& p = currentDriveParams;
    const double lowest = minDriveParams.refblocksetval;
    const double highest = maxDriveParams.refblocksetval;
    if (p.scndblocksetval > p.refblocksetval)
    {
        p.refblocksetval = clamped(p.refblocksetval, lowest, LOWER_BLOCK_LIMIT);
        p.scndblocksetval = clamped(p.scndblocksetval, UPPER_BLOCK_LIMIT, highest);
    }
    else
    {
        p.refblocksetval = clamped(p.refblocksetval, UPPER_BLOCK_LIMIT, highest);
        p.scndblocksetval = clamped(p.scndblocksetval, lowest, LOWER_BLOCK_LIMIT);
    }
    // Must follow the limits, so that the factors come from the limited gear ratio.
    computeFactors(p);
}

// speedFactor stays positive because speeds have no direction; the turn sense goes into
// positionFactor alone, where 0 counts as negative. Gear ratio 50 gives 9102.2 counts per degree.
void ThetaMotor::computeFactors(const DriveParams& params)
{
    speedFactor = params.gearratio * COUNTS_PER_MOTOR_TURN / 360.0;
    positionFactor = params.turnsense > 0 ? speedFactor : -speedFactor;
}
