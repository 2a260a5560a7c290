#pragma once

#include "PelkoBLDCMotor.h"

#include <memory>

// The robot's rotation axis theta in degrees. Its parameters come from a drive object of the
// object-definition database (type "thetadrive"), kept in the container "ThetaDrive" and persisted in
// the settings entry "ROBOT" "ThetaDriveParams"; without one, "ThetaDrivePP_R1" is selected, and failing
// that the built-in default set applies. The counts per degree follow from the gear ratio and the turn
// sense of the set in force; both reference blocks are kept beyond the travel. Threads: as the generic
// axis device.
class ThetaMotor : public PelkoBLDCMotor
{
public:
    static constexpr int32_t ERROR_PARAMETER = 546;

    ThetaMotor(int32_t axisNumber, const char* name, uint32_t registerBaseA, uint32_t registerBaseB,
               int32_t ownerPid, double periodMs);
    ~ThetaMotor() override;

    void onTagEvent(TagEventSig* signal) override;
    const char* positionUnit() const override;
    int32_t positionToCounts(double position) const override;
    double countsToPosition(int32_t counts) const override;
    const char* speedUnit() const override;
    double speedToCounts(double speed) const override;
    double countsToSpeed(double counts) const override;
    const char* accUnit() const override;
    double accToCounts(double acc) const override;
    double countsToAcc(double counts) const override;
    void replaceDeprecatedDriveObject() override;
    void applyStoredDriveParams() override;
    void updateAndRangeCheckDriveParams(const DriveParams& params) override;
    void onModuleSetup() override;
    // Defines the drive-object volumes, the type and the four default objects with the object-definition
    // device; once per program run, whichever theta motor comes first.
    void registerDefaultDriveObjects() override;
    // Lets the next theta motor register the default drive objects again: for tests that start the
    // object-definition database more than once in one program run.
    static void allowDefaultDriveObjectsAgain();

    // Counts per degree of speeds (always positive) and of positions (signed by the turn sense).
    double getSpeedFactor() const { return speedFactor; }
    double getPositionFactor() const { return positionFactor; }

private:
    void computeFactors(const DriveParams& params);

    std::unique_ptr<ODF_LocalObjectContainer> container;
    double speedFactor = 0.0;
    double positionFactor = 0.0;
};
