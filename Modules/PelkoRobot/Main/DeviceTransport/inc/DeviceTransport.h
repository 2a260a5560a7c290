#pragma once

#include "CTALP.h"
#include "ClientJobCount.h"
#include "DTSR.h"
#include "OpSeqDeviceGeneric.h"
#include "PhysPosYTZ.h"
#include "ReferenceMarkActiveTrack.h"
#include "TransportDefaultParams.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ActionDeviceTransport;
class ActionDeviceTransport_Private;
class ActionDeviceTransport_Public;
class ActionDeviceTransport_ScanRefMark;
class ActionDeviceTransport_ScanRefMark_Measure;
class BLDCMotorAction;
class BLDCMotorAsyncNotification;
class BLDCMotorOpSeqDev;
class ContourBasedPathComputation;
class DiagBuffer;
class DiagCounter;
class DistanceDiagCounter;
class OpSeqActionSerial;
struct MoveHousingSituation;
class RobotCoordinateTranslation_Base;
class ReferenceMarkScanData;
class RobotMotorRegistry;
class SigConsumer;
class TransientMonitorConfig;

// The device that moves the robot arm in its two horizontal joints, the carriage on Y and the arm's
// rotation theta. It keeps which axes are referenced and range-checked, whether the robot operates, the
// move cookie of the position last reached, the record of the last finished job and the subscribers told
// of every job's end; it runs the transport's jobs one at a time on its single channel.
//
// Threads: the jobs, the job end, the subscriptions and the drive reports run on the device's host
// process; the debug-shell commands hand their work to it too (a call signal with a bounded wait), so
// the fields have no lock. Before the device has a host, the caller's thread is the only one using it.
class DeviceTransport : public OpSeqDeviceGeneric
{
public:
    static constexpr const char* DEVICE_NAME = "DeviceTransport";
    // The axis numbers of the motors: the needle's and the joints'.
    static constexpr int32_t Z_AXIS = 0;
    static constexpr int32_t Y_AXIS = 1;
    static constexpr int32_t THETA_AXIS = 2;
    // The events a job finishes with besides its reply.
    static constexpr int32_t PELKO_ROBOT_CMD_FAILED = 29522;
    static constexpr int32_t PELKO_ROBOT_INVALID_POSITION = 29605;
    // The triggers of an initialisation's start and of a reset that succeeded.
    static constexpr int32_t TRIGGER_INIT_START = 547;
    static constexpr int32_t TRIGGER_RESET_DONE = 550;
    // The instrument commands the transport answers itself.
    static constexpr int32_t TOKEN_HIDE = 17501;
    static constexpr int32_t TOKEN_Y = 17503;
    static constexpr int32_t TOKEN_T = 17504;
    static constexpr int32_t TOKEN_OFF = 17505;
    static constexpr int32_t TOKEN_RESET = 17506;
    static constexpr int32_t TOKEN_CPOS_QUERY = 17509;
    static constexpr int32_t TOKEN_PPOS = 17511;
    static constexpr int32_t TOKEN_SCAN_SPOT = 17515;
    static constexpr int32_t TOKEN_SPOT_POS = 17516;
    static constexpr int32_t TOKEN_PPOS_QUERY = 17517;
    static constexpr int32_t TOKEN_CPOS = 17519;
    static constexpr int32_t TOKEN_INIT = 17524;
    // The answer to a command whose arguments or moment the transport refuses.
    static constexpr int32_t REPLY_INVALID = 502;
    // A setting whose registry file could not be written: the old value stays.
    static constexpr int32_t REPLY_WRITE_FAILED = 104;
    static constexpr int32_t TOKEN_ENCLOSURE = 19405;
    static constexpr int32_t TOKEN_ENCLOSURE_QUERY = 19406;
    // The reflection sensor's control register: bit 0 on, bit 1 the reflection input (clear: reflection),
    // bits 2 and 3 cleared on each re-arm, bit 4 the edge interrupt.
    static constexpr uint32_t REFLECTION_SENSOR_REGISTER = 0x40020E2C;
    // The sensor's edge interrupt: unit and source.
    static constexpr int32_t REFLECTION_INTERRUPT_UNIT = 1;
    static constexpr uint32_t REFLECTION_INTERRUPT_SOURCE = 28;
    // The record number of a status record made from a drive report.
    static constexpr uint32_t DRIVE_REPORT_UJTID = 900;

    static DeviceTransport& instance();
    ~DeviceTransport() override;

    // The state dump: init-state flags, operating state, Z detection, cookie, last job and the actual
    // position seen through the tools, and the last status record, one item a line.
    std::string dumpStateText();
    void dumpState() override;

    // The diagnostics (phase 2), the enclosure setting (3), the sensor register (4) and the parameter
    // set into the motors (6); the diagnostics go again at shut-down phase 5.
    void initPhase2(InitSignal* signal) override;
    void initPhase3(InitSignal* signal) override;
    void initPhase4(InitSignal* signal) override;
    void initPhase6(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;

    void doAction(uint32_t channel, bool abortRequested) override;
    // The job end: position bookkeeping, the fine log and, for a top-level job, the status record, the
    // job log and the subscribers' notifications; then the engine's finish.
    void finishAction(int32_t resultCode, uint32_t channel) override;
    // Subscriptions, drive reports and shell calls; everything else to the engine.
    void receiveSignal(SigBase* signal) override;
    // The transport's instrument commands: the jobs they start run in a robot-locked action on this
    // device; the command is answered at once. False for every other command.
    bool handleTotabSignal(TotabSignal* signal) override;

    // Asks the device (on its host process) to notify the receiver in process pid of every job's end.
    void subscribe(int32_t pid, SigConsumer* receiver);
    // A notification with the record to every subscriber but the one whose receiver is except.
    void notifySubscribers(const DTSR& record, SigConsumer* except);

    // The joint position the Y and theta motors report (z 0); 0 for a motor that is not there.
    PhysPosYTZ currentYTZ() const;
    void clearInitFlags(uint32_t mask) { initStateFlags &= ~mask; }
    void setInitFlags(uint32_t mask) { initStateFlags |= mask; }
    bool isFullyInitialized() const;
    bool isRangeKnown() const;
    bool isReferenced() const;
    // Opens the drives' position limits of the Y, theta and Z motors to the whole count range, so that
    // the referencing and the moves after it are bounded by the axes' blocks and the path checks only.
    void openAxisLimits();

    // The current action's error event becomes errorEvent; it finishes with reply.
    void finishWithEvent(int32_t reply, int32_t errorEvent);
    // With the action's clean-up reply when it has one, else reply; with its own error event when it
    // has one, else event.
    void finishWithStoredReply(int32_t reply, int32_t event, ActionDeviceTransport& action);
    // With the reply of the returned sub-action (0 without one), or the clean-up reply when it has one.
    void finishWithReturnedReply(OpSeqAction* returned, ActionDeviceTransport& action);

    // The home destination and its cookie become copies of the given ones.
    void setHomeDestination(const RobotCoordinateTranslation_Base& destination, const CTALP& cookie);

    TransportDefaultParams copyDefaultParams() const { return defaultParams; }
    // Takes the set and gives the Y and theta motors its drop and settling zones.
    void storeDefaultParams(const TransportDefaultParams& params);

    // The motor of the axis (0 Z, 1 Y, 2 theta) in the robot's motor registry; null when not there.
    static BLDCMotorOpSeqDev* axisDevice(int32_t axis);

    // A drive move of the Y axis (um, um/s) or the theta axis (deg, deg/s); a negative current is the
    // drive's default. Null when the axis has no motor.
    BLDCMotorAction* createYAxisMove(double y, double speed, int32_t current, bool absolute,
                                     const TransientMonitorConfig& monitor);
    BLDCMotorAction* createThetaAxisMove(double theta, double speed, int32_t current, bool absolute,
                                         const TransientMonitorConfig& monitor);
    // A drive move of the Y axis (um, mm/s) or the theta axis (deg, deg/s) without transient monitoring;
    // the position is converted as it is, also for a relative move, and a current below 1 is the drive's
    // default. Null when the axis has no motor.
    BLDCMotorAction* moveYAxis(double y, double speed, int32_t current, bool absolute);
    BLDCMotorAction* moveThetaAxis(double theta, double speed, int32_t current, bool absolute);
    // The drive move of the axis with its target and speed in counts.
    static BLDCMotorAction* axisMove(int32_t axis, int32_t counts, int32_t speedCounts, int32_t current, bool absolute,
                                     const TransientMonitorConfig& monitor);

    // One reflection edge, on the thread of the interrupt: appended to the active track with the joints'
    // positions in counts, then the sensor re-armed while a track records.
    void onReflectionEdge();

    RobotMotorRegistry& robotMotors;
    // The track the reflection edges go to between a scan track's begin and end.
    ReferenceMarkActiveTrack activeTrack;
    ContourBasedPathComputation& pathComputation;
    std::vector<std::pair<int32_t, SigConsumer*>> subscribers;
    std::unique_ptr<RobotCoordinateTranslation_Base> basicHomeDestination;
    CTALP basicHomeCookie;
    double staticClearance = 500.0;
    double defaultPositionGrace = 1500.0;
    uint8_t enclosureInstalled = 0;
    uint8_t zAxisDetected = 0;
    uint32_t initStateFlags = 0;
    uint8_t operating = 0;
    CTALP TMC_current;
    PhysPosYTZ lastJobPosition;
    std::unique_ptr<RobotCoordinateTranslation_Base> lastJobDestination;
    std::unique_ptr<RobotCoordinateTranslation_Base> currentPosTranslation;
    DTSR DTSR_last;
    std::unique_ptr<DistanceDiagCounter> yMoveCounter;
    std::unique_ptr<DiagCounter> tanglCounter;
    std::unique_ptr<DiagBuffer> jobLog;
    std::unique_ptr<DiagBuffer> jobLogFine;
    // The reference mark of the last marker command; the job that command started uses it.
    std::unique_ptr<ReferenceMarkScanData> refMarkScanData;
    uint8_t Debug_DisableSegmentReductionPhase = 0;
    double Debug_StaticClearance_LowerBound = 0.0;
    double Debug_StaticClearance_UpperBound = 0.0;

private:
    DeviceTransport();

    void actionPublic(ActionDeviceTransport_Public& action, uint32_t channel, bool subActionFailed);
    void actionPrivate(ActionDeviceTransport_Private& action, uint32_t channel);
    void jobReset(ActionDeviceTransport_Public& action, uint32_t channel);
    // JOB_INITIALIZE and JOB_INITIALIZE_FULL: referencing, both range checks and the basic home as needed.
    void jobInitialize(ActionDeviceTransport_Public& action, uint32_t channel, bool subActionFailed);
    // JOB_INIT_REFERENCE: both axes into their blocks, the encoders referenced there, a test move each.
    void jobInitReference(ActionDeviceTransport_Public& action, uint32_t channel, bool subActionFailed);
    // The common end of the initialisation: state 900 switches both axes off, 901 finishes with the
    // clean-up reply (or not initialised) and the error event.
    void failureTail(uint32_t channel, int32_t errorEvent, ActionDeviceTransport& action);
    // The needle's, the fraction valve's and the virtual tool's moves: a path move to their destination.
    void jobToolMove(ActionDeviceTransport_Public& action, uint32_t channel);
    // Validates the destination, computes the path and drives it as combined ramp moves.
    void jobMoveWithPath(ActionDeviceTransport_Public& action, uint32_t channel);
    // JOB_ZAXIS_INIT_VIRTUAL and JOB_ZAXIS_HOME_VIRTUAL: the Z-axis device's initialisation or reset.
    void jobZAxisVirtual(ActionDeviceTransport_Public& action, uint32_t channel);
    // JOB_REFMARK_HITTEST, JOB_REFMARK_INDICATEBEAM and JOB_REFMARK_SCAN.
    void jobScanRefMark(ActionDeviceTransport_ScanRefMark& action, uint32_t channel);
    void jobMarkHitTest(ActionDeviceTransport_ScanRefMark& action, uint32_t channel);
    void jobThetaScan(ActionDeviceTransport_ScanRefMark& action, uint32_t channel);
    void jobTwoDimensionalScan(ActionDeviceTransport_ScanRefMark& action, uint32_t channel);
    // The end of a scan whose hit test or track failed: recording stopped, the sensor off, the scan data
    // evaluated, the failure's reply.
    void jobScanCleanUp(ActionDeviceTransport_ScanRefMark& action, uint32_t channel);
    // The measuring steps of a scan: hit test, track begin, turn and end.
    void jobScanRefMarkMeasure(ActionDeviceTransport_ScanRefMark_Measure& action, uint32_t channel);
    // The sensor's static reflection state; the simulated hardware has none and answers false.
    bool reflectionStaticState() const;
    // Connects the sensor's edge interrupt to onReflectionEdge (once; without a running interrupt
    // controller the sensor reports no edges).
    void installReflectionInterrupt();
    // Disconnects it again, so that the next start connects it to the controller then running.
    void removeReflectionInterrupt();
    // Arms or disarms the sensor's edge interrupt.
    void armReflectionSensor(bool armed);
    // A new public job of this device, started as a sub-job of parent.
    void executeSubJob(int32_t job, const ActionDeviceTransport& parent, uint32_t channel);
    void onDriveReport(BLDCMotorAsyncNotification& notification);
    // Bit 0 of the reflection sensor's control register.
    void switchReflectionSensor(bool on);
    // The job's line in the buffer (when it is there).
    void logJobsGeneric(DiagBuffer* buffer, bool withCorrection, bool withTrace, ActionDeviceTransport& action);

    // The commands that start jobs; each answers the command's reply.
    int32_t commandMoveYT(TotabSignal* command);
    int32_t commandMoveCartesian(TotabSignal* command);
    int32_t commandMarker(TotabSignal* command);
    // Runs the job in a robot-locked action of that name on this device, with the command's completion
    // signal as its reply signal; the lock's maker is the robot module's. A client that keeps a few jobs
    // already is refused as busy (502) and the job freed.
    int32_t runCommandJob(TotabSignal* command, OpSeqActionSerial* job, const std::string& name);
    // Neither a job on the channel nor a command's job on its way to it or back.
    bool hasNoJobs();
    MoveHousingSituation housingSituation() const;

    TransportDefaultParams defaultParams;
    // The command jobs started and not yet come back, per client.
    ClientJobCount commandJobs;
    // The Z drive is asked once per program run.
    bool zAxisDetectionDone = false;
};
