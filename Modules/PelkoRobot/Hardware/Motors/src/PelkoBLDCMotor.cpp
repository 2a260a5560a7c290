/*
 * Keeps a robot axis's drive parameters within their limits and hands them to the motor. With a
 * drive object container, INIT phase 3 loads the persisted object, falls back to a default one by
 * name and lets the axis take its parameters from what is held; without a container the default
 * set is used. Either way the values reach currentDriveParams through
 * updateAndRangeCheckDriveParams, and applyDriveParams turns them into counts with the axis's own
 * conversions. Later speed and acceleration changes pass the same limits when a container is set.
 */
#include "PelkoBLDCMotor.h"

#include "ODF_LocalObjectContainer.h"
#include "Trace.h"

#include <algorithm>

namespace
{
TraceScope motorScope("PelkoBLDCMotor");

constexpr uint32_t MIN_SPEED_VALUE = 1;
constexpr uint32_t MAX_SPEED_VALUE = 2000;
constexpr uint32_t MIN_CURRENT_VALUE = 1;
constexpr uint32_t MAX_CURRENT_VALUE = 3500;

// The robot's monitor errors: six consecutive numbers, each raised with the axis's parameter.
BLDCMonitorErrorEvents robotErrorEvents(int32_t errorParameter)
{
    BLDCMonitorErrorEvents events;
    for (int32_t i = 0; i < 6; ++i)
        events.pairs[i] = {PelkoBLDCMotor::FIRST_ERROR_NUMBER + i, errorParameter};
    events.group = 0;
    return events;
}

// Raised to the minimum first, then lowered to the maximum: the maximum wins when the bounds cross.
template <class T>
void clampField(T& value, T minimum, T maximum)
{
    value = std::min(std::max(value, minimum), maximum);
}
}  // namespace

PelkoBLDCMotor::PelkoBLDCMotor(int32_t axisNumber, int32_t motorNumber, const char* name, uint32_t registerBaseA,
                               uint32_t registerBaseB, int32_t ownerPid, double periodMs, int32_t errorParameter)
    : BLDCMotorOpSeqDev(axisNumber, motorNumber, name, registerBaseA, registerBaseB, ownerPid, periodMs,
                        BLDCControllerWords{})
{
    // The configuration is read, changed and written back, so its other fields keep their values.
    TransientMonitorConfig config = getDrive().getDefaultTransientMonitorConfig();
    config.EncoderNoiseThreshold = 12;
    getDrive().setDefaultTransientMonitorConfig(config);
    setMonitorErrorEvents(robotErrorEvents(errorParameter));
}

PelkoBLDCMotor::~PelkoBLDCMotor() = default;

// Keeps the bare pointer without taking ownership, so the owner must pass nullptr here before it
// destroys the container. A null container also switches off the limits in keptInCurrentSet.
void PelkoBLDCMotor::setDriveObjectContainer(ODF_LocalObjectContainer* container, const std::string& defaultName)
{
    driveObjectContainer = container;
    defaultDriveObjectName = defaultName;
}

// Stores the addresses of the scope and the word, so both must live as long as the motor traces
// with them.
void PelkoBLDCMotor::setTraceIdentity(const TraceScope& scope, const char* word)
{
    axisScope = &scope;
    axisWord = word;
}

std::string PelkoBLDCMotor::heldObjectName() const
{
    return driveObjectContainer != nullptr ? driveObjectContainer->GetObjectIdentity().GetNameKey() : std::string();
}

void PelkoBLDCMotor::initPhase2(InitSignal* signal)
{
    BLDCMotorOpSeqDev::initPhase2(signal);
    // The definitions are sent in this phase so that the load by name in phase 3 can find them.
    registerDefaultDriveObjects();
}

void PelkoBLDCMotor::initPhase3(InitSignal*)
{
    if (driveObjectContainer != nullptr)
    {
        driveObjectContainer->SetRestoreVolume("drivepersistrestore");
        driveObjectContainer->SetKeyOnlyVolume("drivedefaultinvis");
        driveObjectContainer->InitHW_LoadFromRegistry();
        // Comes after the load, and the default is created only when nothing is held even then.
        replaceDeprecatedDriveObject();
        if (driveObjectContainer->GetLocalObject() == nullptr && !defaultDriveObjectName.empty())
            autoCreateDefaultDriveObject(defaultDriveObjectName);
        applyStoredDriveParams();
    }
    else
        updateAndRangeCheckDriveParams(defaultDriveParams);
    applyDriveParams();
}

void PelkoBLDCMotor::replaceDeprecatedDriveObject() {}

void PelkoBLDCMotor::autoCreateDefaultDriveObject(const std::string& name)
{
    if (driveObjectContainer != nullptr && driveObjectContainer->GetLocalObject() == nullptr && !name.empty())
        selectDriveObject("auto-create default", name);
}

// Takes the default set even when an object is held; an axis that reads parameters from its object
// overrides this and uses it as the fallback.
void PelkoBLDCMotor::applyStoredDriveParams()
{
    reportMotorData("using default", "", "", true);
    updateAndRangeCheckDriveParams(defaultDriveParams);
}

// Limits the fields except geartype and turnsense, which pass unchanged. The work is done on a
// copy, which then replaces the current set in one assignment. With the theta limits a speed of
// 900 deg/s becomes 720 and one of 20 becomes 50.
void PelkoBLDCMotor::updateAndRangeCheckDriveParams(const DriveParams& params)
{
    DriveParams p = params;
    const DriveParams& lo = minDriveParams;
    const DriveParams& hi = maxDriveParams;
    clampField(p.gearratio, lo.gearratio, hi.gearratio);
    clampField(p.refblocksetval, lo.refblocksetval, hi.refblocksetval);
    clampField(p.scndblocksetval, lo.scndblocksetval, hi.scndblocksetval);
    clampField(p.pathchecktolerance, lo.pathchecktolerance, hi.pathchecktolerance);
    clampField(p.currentopma, lo.currentopma, hi.currentopma);
    clampField(p.currentinitma, lo.currentinitma, hi.currentinitma);
    clampField(p.speedopappunits, lo.speedopappunits, hi.speedopappunits);
    clampField(p.speedinitappunits, lo.speedinitappunits, hi.speedinitappunits);
    clampField(p.accelopappunits, lo.accelopappunits, hi.accelopappunits);
    clampField(p.idxsrchvltgfact, lo.idxsrchvltgfact, hi.idxsrchvltgfact);
    currentDriveParams = p;
}

void PelkoBLDCMotor::applyDriveParams()
{
    // Starting from the present parameters keeps the fields that the drive set does not carry,
    // such as IndexSearchWiggleTime.
    MotorDefaultParams params = getMotorDefaultParams();
    params.Current = currentDriveParams.currentopma;
    // The conversions use the axis's own factors, so the range check must have run first: 210
    // deg/s at a gear ratio of 50 gives 1911 counts per ms.
    params.Speed = speedToCounts(currentDriveParams.speedopappunits);
    params.SpeedInit = speedToCounts(currentDriveParams.speedinitappunits);
    params.Acc = accToCounts(currentDriveParams.accelopappunits);
    // The factor is taken whole: 1.0 to 1.5 keep the voltage, a factor below 1 makes it 0.
    params.IndexSearchVoltageCounts *= static_cast<int32_t>(currentDriveParams.idxsrchvltgfact);
    setMotorDefaultParams(params);
}

// Runs one changed value through the whole range check and returns what was kept, so the motor and
// currentDriveParams agree. For theta, setAcc(2000) keeps and applies 1200. Without a container
// the value passes unchanged and the set stays as it was.
double PelkoBLDCMotor::keptInCurrentSet(double DriveParams::*field, double value)
{
    if (driveObjectContainer == nullptr)
        return value;
    DriveParams p = currentDriveParams;
    p.*field = value;
    updateAndRangeCheckDriveParams(p);
    return currentDriveParams.*field;
}

void PelkoBLDCMotor::setSpeed(double value)
{
    BLDCMotorOpSeqDev::setSpeed(keptInCurrentSet(&DriveParams::speedopappunits, value));
}

void PelkoBLDCMotor::setSpeedInit(double value)
{
    BLDCMotorOpSeqDev::setSpeedInit(keptInCurrentSet(&DriveParams::speedinitappunits, value));
}

void PelkoBLDCMotor::setAcc(double value)
{
    BLDCMotorOpSeqDev::setAcc(keptInCurrentSet(&DriveParams::accelopappunits, value));
}

void PelkoBLDCMotor::selectDriveObject(const std::string& action, const std::string& name)
{
    driveObjectContainer->GetNewObject("", name, false);
    // A successful result alone is not enough: an object must also be held.
    const bool success = driveObjectContainer->GetLastLoadResult() == ODF_LocalObjectContainer::RESULT_SUCCESS &&
                         driveObjectContainer->GetLocalObject() != nullptr;
    reportMotorData(action, heldObjectName(), name, success);
}

// An empty name selects the default object, or clears the container when the axis has no default.
// In each case the parameters are taken anew and applied, also after a failed load, and the last
// load result is returned. Without a container nothing happens and 0 is returned.
int32_t PelkoBLDCMotor::setDriveObjectName(const std::string& name)
{
    if (driveObjectContainer == nullptr)
        return 0;
    if (!name.empty())
        selectDriveObject("set", name);
    else if (defaultDriveObjectName.empty())
    {
        // The name is fetched first because ClearObject drops the object it belongs to.
        const std::string old = heldObjectName();
        driveObjectContainer->ClearObject();
        reportMotorData("clear", old, "", true);
    }
    else
        selectDriveObject("clear to default", defaultDriveObjectName);
    applyStoredDriveParams();
    TRACE_STREAM(motorScope, 1, driveObjectContainer->StateText(true));
    applyDriveParams();
    return driveObjectContainer->GetLastLoadResult();
}

std::string PelkoBLDCMotor::getDriveObjectName()
{
    if (driveObjectContainer == nullptr)
        return "";
    TRACE_STREAM(motorScope, 1, driveObjectContainer->StateText(true));
    return heldObjectName();
}

bool PelkoBLDCMotor::isValidSpeedValue(uint32_t value) const
{
    // Both bounds are valid: 1 and 2000 pass, 0 and 2001 do not. A negative int converted to
    // uint32_t becomes huge and is rejected.
    return value >= MIN_SPEED_VALUE && value <= MAX_SPEED_VALUE;
}

bool PelkoBLDCMotor::isValidCurrentValue(uint32_t value) const
{
    return value >= MIN_CURRENT_VALUE && value <= MAX_CURRENT_VALUE;
}

void PelkoBLDCMotor::registerDefaultDriveObjects() {}

void PelkoBLDCMotor::reportMotorData(const std::string& action, const std::string& oldText,
                                     const std::string& newText, bool success)
{
    // An empty text leaves out its side of the arrow, so a first selection shows just the new name
    // in brackets.
    std::string change;
    if (!oldText.empty())
        change += "[" + oldText + "] -> ";
    if (!newText.empty())
        change += "[" + newText + "]";
    logOkEvent("Motor-data: " + action, change, success ? "success" : "failure");
}

// Returns the same counts as positionToCounts; the line is written only once setTraceIdentity has
// given the axis a scope.
int32_t PelkoBLDCMotor::positionToCountsTraced(double position) const
{
    const int32_t counts = positionToCounts(position);
    if (axisScope != nullptr)
        TRACE_STREAM(*axisScope, 1,
                     "____ " << axisWord << " pos=" << position << positionUnit() << " -> " << counts << "Cnts");
    return counts;
}

int32_t PelkoBLDCMotor::speedToCountsTraced(double speed) const
{
    const auto counts = static_cast<int32_t>(speedToCounts(speed));
    if (axisScope != nullptr)
        TRACE_STREAM(*axisScope, 1,
                     "____ " << axisWord << " speed=" << speed << speedUnit() << " -> " << counts << "Cnts/ms");
    return counts;
}

double PelkoBLDCMotor::countsToPositionTraced(int32_t counts) const
{
    const double position = countsToPosition(counts);
    if (axisScope != nullptr)
        TRACE_STREAM(*axisScope, 1,
                     "____ " << axisWord << " pos=" << counts << "Cnts" << " -> " << position << positionUnit());
    return position;
}

double PelkoBLDCMotor::countsToSpeedTraced(int32_t countsPerMs) const
{
    const double speed = countsToSpeed(countsPerMs);
    if (axisScope != nullptr)
        TRACE_STREAM(*axisScope, 1,
                     "____ " << axisWord << " speed=" << countsPerMs << "Cnts/ms" << " -> " << speed << speedUnit());
    return speed;
}
