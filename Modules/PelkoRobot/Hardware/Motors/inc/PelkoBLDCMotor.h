#pragma once

#include "BLDCMotorOpSeqDev.h"
#include "DriveParams.h"

#include <cstdint>
#include <string>

class ODF_LocalObjectContainer;
class TraceScope;

// A brushless-DC axis of the robot: the generic axis device with the robot's drive wiring and error
// numbers, and drive parameters in application units. Four parameter sets (built-in default, minimum,
// maximum and the set in force) are clamped against each other and applied to the device's counts-based
// defaults through the axis's own conversions. An axis may keep its parameters in a persistent drive
// object of the object-definition database (a local object container given by the derived class): the
// object is restored at INIT phase 3, selected by name at run time, and each selection is written to the
// motor's event log as a "Motor-data: " event.
//
// Threads: as the generic axis device; the container's operations block the host process until the
// object-definition device has answered.
class PelkoBLDCMotor : public BLDCMotorOpSeqDev
{
public:
    // The event numbers of the drive's six monitor errors, each raised with the axis's error parameter.
    static constexpr int32_t FIRST_ERROR_NUMBER = 29630;

    PelkoBLDCMotor(int32_t axisNumber, int32_t motorNumber, const char* name, uint32_t registerBaseA,
                   uint32_t registerBaseB, int32_t ownerPid, double periodMs, int32_t errorParameter);
    ~PelkoBLDCMotor() override;

    void initPhase2(InitSignal* signal) override;
    void initPhase3(InitSignal* signal) override;
    void setSpeed(double value) override;
    void setSpeedInit(double value) override;
    void setAcc(double value) override;
    int32_t setDriveObjectName(const std::string& name) override;
    std::string getDriveObjectName() override;

    virtual void replaceDeprecatedDriveObject();
    virtual void autoCreateDefaultDriveObject(const std::string& name);
    virtual void applyStoredDriveParams();
    // Clamps a copy of params field by field between the minimum and maximum sets (the maximum wins when
    // they cross) and makes it the set in force.
    virtual void updateAndRangeCheckDriveParams(const DriveParams& params);
    // The set in force to the device's current, speeds, acceleration and index-search voltage.
    virtual void applyDriveParams();
    // Called once by the robot module during its INIT phase 2.
    virtual void onModuleSetup() = 0;
    virtual bool isValidSpeedValue(uint32_t value) const;
    virtual bool isValidCurrentValue(uint32_t value) const;
    virtual void registerDefaultDriveObjects();

    // Loads the named object into the container and logs the outcome under the action's name.
    void selectDriveObject(const std::string& action, const std::string& name);
    // Logs "Motor-data: " action, "[old] -> [new]" (each part only when its text is not empty) and
    // "success" or "failure" in the event log.
    void reportMotorData(const std::string& action, const std::string& oldText, const std::string& newText,
                         bool success);

    // The conversions with a trace line in the axis's scope ("____ y pos=100um -> -164Cnts").
    int32_t positionToCountsTraced(double position) const;
    int32_t speedToCountsTraced(double speed) const;
    double countsToPositionTraced(int32_t counts) const;
    double countsToSpeedTraced(int32_t countsPerMs) const;

    const DriveParams& getDefaultDriveParams() const { return defaultDriveParams; }
    const DriveParams& getMinDriveParams() const { return minDriveParams; }
    const DriveParams& getMaxDriveParams() const { return maxDriveParams; }
    const DriveParams& getCurrentDriveParams() const { return currentDriveParams; }
    ODF_LocalObjectContainer* getDriveObjectContainer() const { return driveObjectContainer; }
    const std::string& getDefaultDriveObjectName() const { return defaultDriveObjectName; }

protected:
    // The derived class keeps the container; it outlives every use here.
    void setDriveObjectContainer(ODF_LocalObjectContainer* container, const std::string& defaultName);
    // The scope and the axis word ("y", "theta", "z") of the traced conversions.
    void setTraceIdentity(const TraceScope& scope, const char* axisWord);
    // The name key of the object the container holds; empty without one.
    std::string heldObjectName() const;

    DriveParams defaultDriveParams;
    DriveParams minDriveParams;
    DriveParams maxDriveParams;
    DriveParams currentDriveParams;

private:
    // With a container the value goes into the set in force, clamped, and the stored value is answered;
    // without one the value as it is.
    double keptInCurrentSet(double DriveParams::*field, double value);

    ODF_LocalObjectContainer* driveObjectContainer = nullptr;
    std::string defaultDriveObjectName;
    const TraceScope* axisScope = nullptr;
    const char* axisWord = "";
};
