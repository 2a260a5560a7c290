#pragma once

#include "BedDevice.h"
#include "CMRC.h"
#include "RCPE.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CalibJobNotification;
class CalibScope;
class DeviceRobotCalibStore;
class DeviceTransport;
class RobotCalibrationAct_CalibrateBase;
class RobotCalibrationAct_CalibrateDomain;
class RobotCalibrationAct_Command;
class RobotCalibrationAct_MeasureCalibPos;
class RobotCalibrationAct_ProcessCalibJob;
class RobotCalibrationAct_TranslatePosition;
class RobotCalibrationEngine;
class SigBase;
struct CalibCmd;
struct RCSDDB;
struct ReferenceMarkPoint;

// The robot calibration: the device that calibrates the robot against the bed and translates nominal
// bed positions into calibrated ones. Channel 0 ("DRC_DEVICE_DATA_MANAGER") processes the bed's
// calibration jobs and the translations, channel 1 ("DRC_DEVICE_CALIB_ACTIONS") the commands, the
// calibrations of bases and domains and the measurements of single marks. The scopes and their fits are
// the engine's, the measured data the store's; the device decides what runs, what is kept and stored
// and what is answered. The one instance is made on first use; it, the engine and the store are used
// only on the thread of its host, the robot's device process.
class DeviceRobotCalibration : public BedDevice
{
public:
    static constexpr int32_t RE_BAD_PARAMETER = 502;
    // A setting whose registry file could not be written: the old value stays.
    static constexpr int32_t RE_WRITE_FAILED = 104;
    static constexpr int32_t RE_NO_SCOPE = 29540;
    static constexpr int32_t RE_NO_POINT_AT_INDEX = 29541;
    static constexpr int32_t RE_POINT_NOT_FOUND = 29542;
    static constexpr int32_t RE_MEASUREMENT_INCOMPLETE = 29543;
    static constexpr int32_t RE_MEASUREMENT_FAILED = 29544;
    static constexpr int32_t RE_NOT_CALIBRATED = 29545;
    static constexpr int32_t RE_TRANSLATION_NOT_CALIBRATED = 29546;
    static constexpr int32_t RE_TOO_FEW_POINTS = 29548;

    static DeviceRobotCalibration* getInstance();

    // The set-up of INIT phase 2.
    void setupPhase2();
    // A job of the bed configuration manager: processed on channel 0.
    void handleCalibJobNotification(CalibJobNotification* signal);
    // Takes the job out of the notification, deletes it and processes the job on channel 0; a
    // notification without a job is only deleted.
    void startProcessCalibJob(CalibJobNotification* signal);
    // Sets the scan algorithm through a command on the device's own channel.
    void postSetScanAlgorithm(int32_t value);

    // The LIST keywords of the calibration, for the device's host.
    static const char* const LISTINGS[11];
    void registerLists();

    bool handleTotabSignal(TotabSignal* signal) override;
    // The eleven calibration tables, the keyword compared upper-cased.
    bool handleListSignal(ListSignal* signal) override;
    void initPhase3(InitSignal* signal) override;
    void initPhase6(InitSignal* signal) override;
    void finishAction(int32_t resultCode, uint32_t channel) override;

    // 0, or 29543 when the collection leaves usable points of the command's housing unmeasured.
    int32_t checkMeasurement(const CalibCmd& command, const CMRC& points) const;
    // Writes the record of the command's domain into the store's four origins by the command's rules;
    // answers the measurement check.
    int32_t updateRCSDDBToCalibStore(const CalibCmd& command, const RCSDDB& record);
    // The four origins' estimates of the robot's parameters from every stored domain; the newest origin
    // with pairs gives the bed's parameters.
    void updateRCPEstimatesFromStoreAll();
    // The domain's data set and computational marks from the store.
    void updateRCSDDBFromStoreToEngine(const CalibCmd& command);
    // The estimates, the domain's data and every scope's fit.
    void updateEngineComputation(const CalibCmd& command);

    // The scope of the command's level and keys; null when there is none.
    CalibScope* findScope(const CalibCmd& command) const;

    // "CMRs:" and, per scope, the marks of its physical and computational collections.
    std::string dumpCMRs() const;
    // "RCP-estimators:" and the four origins' estimates with their points.
    std::string dumpRCPEstimators() const;

    int32_t getScanAlgorithm() const { return scanAlgorithm; }
    int32_t getIgnoreMode() const { return ignoreMode; }
    bool getScanSimulation() const { return scanSimulation; }
    const std::array<RCPE, 4>& rcpEstimates() const { return estimates; }

protected:
    void doAction(uint32_t channel, bool abortRequested) override;
    void receiveSignal(SigBase* signal) override;

private:
    DeviceRobotCalibration();

    // Whether the step machine ends here because of an abort (it is then finished with RE_ABORTED).
    bool abortTest(uint32_t channel, bool aborting);

    void translatePosition(RobotCalibrationAct_TranslatePosition& action, uint32_t channel);
    void processCalibJob(RobotCalibrationAct_ProcessCalibJob& action, uint32_t channel);
    void executeCommand(RobotCalibrationAct_Command& action, uint32_t channel);
    void calibrateBase(RobotCalibrationAct_CalibrateBase& action, uint32_t channel, bool aborting);
    void calibrateDomain(RobotCalibrationAct_CalibrateDomain& action, uint32_t channel, bool aborting);
    void measure(RobotCalibrationAct_MeasureCalibPos& action, uint32_t channel, bool aborting);
    // One scan trial: the robot's scan, or the simulated edge points evaluated at once.
    void scanTrial(RobotCalibrationAct_MeasureCalibPos& action, uint32_t channel);
    void evaluateScan(RobotCalibrationAct_MeasureCalibPos& action, const std::vector<ReferenceMarkPoint>& points,
                      uint32_t channel);

    // The steps of processCalibJob.
    void configureDomain(RobotCalibrationAct_ProcessCalibJob& action, CalibScope* base, CalibScope* domain);
    void removeDomain(RobotCalibrationAct_ProcessCalibJob& action, CalibScope* base, CalibScope* domain);
    // Sends the job back to the bed configuration manager.
    void replyCalibJob(RobotCalibrationAct_ProcessCalibJob& action, const char* text, uint32_t channel);
    // Passes the job to the queue of the scheduled calibration.
    void forwardToAutoCalib(RobotCalibrationAct_ProcessCalibJob& action);
    // The store and engine work of the service commands 6 and 7.
    void serviceStoreOrZero(const CalibCmd& command);
    // The answers of the commands 17413 to 17429; the reply code.
    int32_t answerCommand(TotabSignal& signal);
    int32_t answerTranslation(TotabSignal& signal, bool byKeys);

    DeviceTransport* transport;
    RobotCalibrationEngine* engine;
    DeviceRobotCalibStore* store;
    int32_t scanAlgorithm = 0;
    int32_t ignoreMode = 1;
    bool scanSimulation = false;
    double evaluatorThreshold = 0.5;
    double evaluatorTolerance = 0.5;
    int32_t scanTrialLimit = 3;
    std::array<CMRC, 4> originPoints;
    std::array<RCPE, 4> estimates;
};
