#pragma once

#include "BedDevice.h"

#include <cstdint>
#include <deque>
#include <memory>

class ActionAutoCalib;
class CalibJobAutoCalibNotification;
class EventSignal;
class ListSignal;
struct CalibJob;

// The scheduled calibration: the device that queues the calibration jobs the calibration device could
// not answer at once, reports through triggers whether jobs are pending, and keeps whether bed
// calibration is active and the robot in service mode. The one instance is made on first use; it and
// its queue are used only on the thread of its host, the robot's device process.
class DeviceAutoCalib : public BedDevice
{
public:
    static constexpr int32_t TRIGGER_JOBS_PENDING = 556;
    static constexpr int32_t TRIGGER_NO_JOBS_PENDING = 557;
    static constexpr int32_t TRIGGER_EXECUTION_STARTS = 558;
    static constexpr int32_t TRIGGER_EXECUTION_ENDS = 559;
    static constexpr int32_t TRIGGER_SERVICE_BUSY = 562;
    static constexpr int32_t TRIGGER_SERVICE_DONE = 563;
    static constexpr int32_t RE_NOT_IN_SERVICE_MODE = 29547;
    static constexpr int32_t RE_INVALID_DRAWER = 29515;
    static constexpr int32_t EVENT_CALIBRATION_ACTIVE = 130;
    static constexpr int32_t EVENT_CALIBRATION_INACTIVE = 131;
    static constexpr int32_t EVENT_SERVICE_MODE_ON = 132;
    static constexpr int32_t EVENT_SERVICE_MODE_OFF = 133;

    static DeviceAutoCalib* getInstance();
    ~DeviceAutoCalib() override;

    // The set-up of INIT phase 2.
    void setupPhase2();
    // Queues an execute-domain job, or cleans the queue of the jobs of a removed domain; other jobs are
    // discarded. The notification is deleted.
    void addCalibJob(CalibJobAutoCalibNotification* signal);
    // Registers "CALIBJOBS" for the device's host.
    void registerList();

    // "CALIBJOBS", compared upper-cased: the drawer and container of every queued job.
    bool handleListSignal(ListSignal* signal) override;
    // The service calibrations "ROBOT:SERVICE:MEASURE", "ROBOT:SERVICE:CALIB:STORE" and
    // "ROBOT:SERVICE:CALIB:ZERO", each answered at once; its completion follows the job.
    bool handleTotabSignal(TotabSignal* signal) override;
    // The end of an abort also ends the pending service measurements.
    void abortDone() override;
    // The internal events of the robot's state machines: calibration active or not, service mode.
    void handleEvent(EventSignal* signal) override;
    void finishAction(int32_t resultCode, uint32_t channel) override;
    // Starts the scheduled execution of the queue when jobs wait, calibration is active, service mode is
    // off and the device is idle.
    void continueProcessing();

    int32_t queueCount() const { return static_cast<int32_t>(queue.size()); }
    bool isCalibrationActive() const { return calibrationActive; }
    bool isServiceMode() const { return serviceMode; }

protected:
    void doAction(uint32_t channel, bool abortRequested) override;

private:
    DeviceAutoCalib();

    // Whether the scheduled execution may take a job.
    bool mayExecute() const { return !queue.empty() && calibrationActive && !serviceMode; }
    // Runs the job in a robot-locked action on the device itself, with the events of a service command.
    void runLocked(ActionAutoCalib* job, const char* name, TotabSignal* command, int32_t eventParameter);
    void executeScheduled(ActionAutoCalib& action, uint32_t channel);
    void executeServiceDrawer(ActionAutoCalib& action, uint32_t channel);
    void executeServiceCommand(ActionAutoCalib& action, uint32_t channel);

    bool calibrationActive = false;
    std::deque<std::unique_ptr<CalibJob>> queue;
    bool serviceMode = false;
    int32_t pendingServiceMeasurements = 0;
};
