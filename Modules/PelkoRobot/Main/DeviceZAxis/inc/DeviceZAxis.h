#pragma once

#include "ClientJobCount.h"
#include "ContinuousMonitorConfig.h"
#include "OpSeqDeviceGeneric.h"
#include "TransientMonitorConfig.h"

#include <cstdint>
#include <memory>
#include <string>

class AcquisitionController;
class ActionDeviceZAxis;
class BLDCMotorAction;
class BLDCMotorAsyncNotification;
class DiagBuffer;
class DistanceDiagCounter;
class RawDataPointSignal;
class RawDataTimeStamp;
class ZAxisMotor;

// The device of the robot's needle axis Z: it initialises the axis against its upper block (the home
// block) and references it there, homes it adaptively, moves it to targets with a shut-off or re-homing
// after an unexpected block, senses the bottom of a vessel with a move that is meant to block, switches
// the motor off and tells the event controller the axis state. Every move is logged in a CSV buffer and
// its distance counted. Positions in um, Z growing upwards: the home block lies above 6799 um, the
// working range ends at 5000 um.
//
// Threads: the device and its motor run on their host process (the robot module's); setMotor is called
// before the start.
class DeviceZAxis : public OpSeqDeviceGeneric
{
public:
    static constexpr const char* DEVICE_NAME = "DeviceZAxis";
    enum InitState : int32_t
    {
        INIT_NEEDED = 0,
        INITIALIZING = 1,
        INITIALIZED = 2,
    };
    // The working range of target moves.
    static constexpr int32_t Z_LOWEST_UM = -163500;
    static constexpr int32_t Z_HIGHEST_UM = 5000;
    // Above this the axis stands at its home block.
    static constexpr int32_t HOME_ABOVE_UM = 6799;
    // Up to this a target move starts without first leaving the home.
    static constexpr int32_t LEAVE_HOME_ABOVE_UM = 5110;
    // The axis state as the event controller hears it.
    static constexpr int32_t TRIGGER_NOT_INITIALIZED = 551;
    static constexpr int32_t TRIGGER_INITIALIZING = 552;
    static constexpr int32_t TRIGGER_INIT_DONE = 553;
    static constexpr int32_t TRIGGER_INITIALIZED_OFF = 554;
    static constexpr int32_t TRIGGER_OPERATING = 555;
    // The events of the axis's jobs and the answer to a command on an axis that cannot move.
    static constexpr int32_t PELKO_Z_ERROR = 29539;
    static constexpr int32_t PELKO_Z_ABORTED = 29540;
    static constexpr int32_t PELKO_Z_MOVE_DONE = 29541;
    static constexpr int32_t PELKO_ROBOT_NOT_INITIALIZED = 29514;
    static constexpr int32_t PELKO_ROBOT_CMD_FAILED = 29522;
    static constexpr int32_t REPLY_INVALID = 502;
    // The instrument commands.
    static constexpr int32_t TOKEN_POS = 17502;
    static constexpr int32_t TOKEN_Z = 17507;
    static constexpr int32_t TOKEN_HOME = 17508;
    static constexpr int32_t TOKEN_OFF = 17512;
    static constexpr int32_t TOKEN_POS_QUERY = 17518;
    static constexpr int32_t TOKEN_INIT = 17520;
    static constexpr int32_t TOKEN_BOTTOM_SENSE = 17521;
    static constexpr int32_t TOKEN_BLOCK_TIMEOUT = 17522;
    static constexpr int32_t TOKEN_BLOCK_TIMEOUT_QUERY = 17523;
    static constexpr int32_t TOKEN_BOTTOM_SENSE_FIXED = 17525;
    static constexpr int32_t TOKEN_RESET = 17526;

    static DeviceZAxis& instance();
    ~DeviceZAxis() override;

    // Stores the motor, gives its drive the device's continuous monitor and sets the monitors of the
    // moves from the motor's conversions and currents.
    void setMotor(ZAxisMotor& motor);
    bool isZDriveDetected() const;
    // A drive move of the axis; a speed of 0 or less and a current of 0 or less are the drive's defaults.
    BLDCMotorAction* createMoveAction(int32_t pos_um, int32_t speed_mmps, int32_t current_mA, bool absolute,
                                      const TransientMonitorConfig& monitor);

    void doAction(uint32_t channel, bool abortRequested) override;
    // Takes the first recorded code as the reply of a job finishing with 0, traces the job and its list.
    void finishAction(int32_t resultCode, uint32_t channel) override;
    void receiveSignal(SigBase* signal) override;
    // The axis's instrument commands: a job they start runs in a robot-locked action on this device;
    // the bottom sensing is answered when its job ends, the others at once. A client keeps a few jobs at
    // most: beyond them a command is refused as busy (502).
    // Every other command is not this device's.
    bool handleTotabSignal(TotabSignal* signal) override;
    // The move log and the distance counter come in phase 2 and go in shut-down phase 5.
    void initPhase2(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;

    // The axis's raw data: its position, speed, current and temperature signals, named after the device.
    void registerRawData(AcquisitionController& acquisition, uint16_t posId, uint16_t speedId, uint16_t currentId,
                         uint16_t tempId);
    // Attaches the motor to acquisition channel 2, every 20 ms to the host process; define: the channel is
    // defined here too.
    void configureAcquisition(AcquisitionController& acquisition, bool define);
    // The points of the last tick of channel 2 (kind 2); nothing for another kind or without a motor.
    void provideRawData(RawDataPointSignal& points, const RawDataTimeStamp& stamp, int32_t kind) const;

    // " initState: ", " inOperatingState: ", " zPos(state): ", " zPos(drive): ", one item a line.
    std::string dumpStateText();
    static const char* initStateName(int32_t state);

    ZAxisMotor* motor = nullptr;
    ContinuousMonitorConfig continuousMonitor;
    TransientMonitorConfig homeBlockMonitor;
    TransientMonitorConfig leaveHomeMonitor;
    TransientMonitorConfig homingMonitor;
    TransientMonitorConfig toPosMonitor;
    TransientMonitorConfig bottomSenseMonitor;
    uint16_t rawDataIds[4] = {};
    int32_t initState = INIT_NEEDED;
    int32_t reportedInitState = INIT_NEEDED;
    bool inOperatingState = false;
    bool reportedOperatingState = false;
    double zPos_mm = 0.0;
    double zPosLogged_mm = 0.0;
    int32_t homeState = -1;
    int32_t blockTimeOut_ms = 5000;
    bool blockShutOff = false;
    std::unique_ptr<DiagBuffer> moveLog;
    std::unique_ptr<DistanceDiagCounter> distanceCounter;

private:
    DeviceZAxis();

    // The command jobs started and not yet come back, per client.
    ClientJobCount commandJobs;

    void jobInit(ActionDeviceZAxis& action, uint32_t channel);
    void jobHome(ActionDeviceZAxis& action, uint32_t channel);
    void jobMoveToPos(ActionDeviceZAxis& action, uint32_t channel);
    void jobBottomSense(ActionDeviceZAxis& action, uint32_t channel);
    void jobOff(ActionDeviceZAxis& action, uint32_t channel);
    void jobReset(ActionDeviceZAxis& action, uint32_t channel);
    void jobPark(ActionDeviceZAxis& action, uint32_t channel);
    // A Z job of this device as a sub-action: the usual tail, or the given target.
    void runSubJob(int32_t job, uint32_t channel);
    void runMoveSubJob(int32_t zPos_um, int32_t speed_mmps, int32_t current_mA, uint32_t channel);
    // The entries of the returned Z job into the action's list.
    void appendReturnedEntries(ActionDeviceZAxis& action, uint32_t channel);
    // The returned job's entries, the position reached, then the finish with reply.
    void finishAfterSubJob(ActionDeviceZAxis& action, uint32_t channel, int32_t reply);
    // A job that needs the axis initialised and its motor on records why not and finishes, with the code
    // or with 0; answers whether it did.
    bool refusedWithoutOperatingAxis(ActionDeviceZAxis& action, uint32_t channel, bool answerCode);
    void onBldcMonitorNotification(BLDCMotorAsyncNotification& notification);
    // The commands' checks and jobs; each answers the command's reply, 0 for a started job.
    int32_t commandMove(TotabSignal* command);
    int32_t commandPositionQuery(TotabSignal* command);
    int32_t commandBottomSense(TotabSignal* command);
    // Runs the job in a robot-locked action named by the command, with the command's completion signal
    // as its reply signal; doneTrigger 0 for none. A job that answers the command at its end takes it. A
    // client that keeps a few jobs already is refused as busy (502) and the job freed.
    int32_t runCommandJob(TotabSignal* command, ActionDeviceZAxis* job, int32_t doneTrigger, bool answerAtEnd);
    // The answer of the command the finishing job took.
    void answerReplyCommand(ActionDeviceZAxis& action, int32_t reply);
    void reportStateChange();
    void logReturnedMove(const char* name, uint32_t channel);
    void logMove(const std::string& desc, double zSet_um, int32_t iMax_mA, int32_t iAct_mA, int32_t rc,
                 const std::string& err);
    // The motor's present position in um, truncated; 0 without a motor.
    int32_t position() const;
    int32_t zCurrent() const;
    int32_t zCurrentHome() const;
    int32_t zCurrentLeaveHome() const;
    int32_t actualCurrent() const;
};
