#pragma once

#include "InjectionValveDrive.h"
#include "InjectionValveMoveRecord.h"
#include "OpSeqDeviceGeneric.h"
#include "PodPositionGroup.h"

#include <cstdint>
#include <memory>
#include <string>

class AcquisitionController;
class DiagBuffer;
class InjectionValveAction;
class ODFObject_InjectionValvePod;
class ODF_LocalObjectContainer;
class OLStepperMotorAction;
class OLStepperMotorOpSeqDev;
class RawDataPointSignal;
class RawDataTimeStamp;
class TotabSignal;
class TraceScope;

// The sampler's injection valve: its rotor turned by the stepper drive "InjVlvMotor" with an encoder,
// the fitted pod (selected by its part number and kept in the settings) whose angles and position
// groups give the logical positions, the motor's drive parameters, the adjust angle and the
// depressurising parameters. Every switching is a job of its own action type run in the valve's locked
// action: the initialisation, moves to logical positions (changing the group through its block and
// main-pass positions, depressurising when it leaves the main pass), to position indexes and to angles;
// each move is recorded in "InjValveMoves". The drive's position goes to the raw data every 5 ms.
//
// One per program, made by the sampler main; everything runs on that process's thread.
class InjectionValve : public OpSeqDeviceGeneric
{
    TYPED_OBJECT(InjectionValve)

public:
    static constexpr int32_t REPLY_BAD_PARAMETER = 502;
    // A setting whose registry file could not be written: the old value stays.
    static constexpr int32_t REPLY_WRITE_FAILED = 104;
    static constexpr int32_t RE_INIT_ERROR = 33000;
    static constexpr int32_t RE_UNDEFINED = 33001;
    static constexpr int32_t RE_INIT_MISSING = 33002;
    static constexpr int32_t RE_POS_NOT_YET_ALLOWED = 33003;
    static constexpr int32_t RE_CHANGE_MODE = 33004;
    static constexpr int32_t EVENT_SWITCHED = 33005;
    static constexpr int32_t EVENT_ABORTED = 33006;
    static constexpr int32_t EVENT_FAILED = 33007;
    static constexpr int32_t EVENT_POD_CHANGE_MODE = 33008;
    static constexpr int32_t ACQUISITION_CHANNEL = 9;
    static constexpr uint16_t RAW_DATA_SOURCE = 4037;
    static constexpr const char* MOTOR_NAME = "InjVlvMotor";
    static constexpr uint32_t MOTOR_BLOCK = 0x40020800;

    explicit InjectionValve(int32_t driveId);
    ~InjectionValve() override;

    // The valve of the program; none before it is made.
    static InjectionValve* instance();
    // The valve's trace scope "InjectionValve", shared by its source files and its drive's (a scope name
    // stands for one scope only).
    static TraceScope& traceScope();

    bool handleTotabSignal(TotabSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;
    void initPhase2(InitSignal* signal) override;
    void initPhase3(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;

    // Channel 9 every 5 ms to the host process, sampling the drive.
    void defineAcquisition(AcquisitionController& acquisition, int32_t hostPid);
    // Source 4037 "Inj Valve Pos" in "Grad": the drive's encoder counts.
    void registerRawData(AcquisitionController& acquisition);
    // The drive's encoder counts as a point of the source at the stamp of channel 9's sample.
    void addRawDataPoint(RawDataPointSignal& points, const RawDataTimeStamp& stamp) const;

    // The pressure (bar) and the volume (ml) of the depressurising wait, as given; -1 is unset.
    void setDepressurizeParams(double pressure, double volume);

    int32_t getDriveId() const { return driveId; }
    // The valve motor's stepper device, which the acquisition channel samples.
    OLStepperMotorOpSeqDev& driveDevice() { return *motor; }
    const InjectionValveDrive& drive() const { return driveParams; }
    // The fitted pod; none when no pod is selected.
    const ODFObject_InjectionValvePod* pod() const;

private:
    // Registers the pod type and the built-in pods with the object-definition device.
    static void registerBuiltInPods();
    // Answers the settings and the queries that need no job; false for a command of a job.
    bool answerAtOnce(TotabSignal* signal);
    // Starts the job of a command (or answers its refusal); false for a command of no job.
    bool startJob(TotabSignal* signal);
    // The refusal of a move command: 33001 without pod, 33002 before the initialisation, else 0.
    int32_t moveRefusal() const;
    // Wraps the job into the valve's locked action, with the command's completion as its reply, and
    // starts it.
    void runJob(InjectionValveAction* action, TotabSignal* signal);
    // The angle, once its registry file holds it; false (the old angle stays) when it could not be written.
    bool storeAdjustAngle(double value);

    // The jobs' steps; each returns after starting a sub-action or finishing the job.
    void initStep(uint32_t channel);
    void logicalMoveStep(InjectionValveAction& action, uint32_t channel);
    void indexMoveStep(InjectionValveAction& action, uint32_t channel, bool byIndex);
    void depressWaitStep(uint32_t channel);
    void changeModeStep(InjectionValveAction& action, uint32_t channel);
    // The job's result: RE_INIT_ERROR for a part number that is not defined, REPLY_WRITE_FAILED when the
    // registry file could not take the selection (the fitted pod stays, with its position).
    int32_t setPodType(InjectionValveAction& action);
    void setPositionGroup(InjectionValveAction& action, uint32_t channel);
    void answerQueryJob(InjectionValveAction& action);
    // The position change within the current group (the state after the group is reached).
    void changePosition(InjectionValveAction& action, uint32_t channel);

    OLStepperMotorAction* buildDriveMove(int32_t targetCounts) const;
    // The drive's report after a move: counts, angles and the move record.
    void takeDriveReport(const OLStepperMotorAction& drive);
    void writeMoveDiag(const std::string& text);
    void updateDepressurizeTime();
    double podToDriveAngle(double podAngle) const;
    double driveToPodAngle(double driveAngle) const;
    bool selectGroup(int32_t code);
    // Finishes the job with the result; a non-zero error event is reported when it fails.
    void finishJob(int32_t result, uint32_t channel, int32_t errorEvent = 0);
    void answerQuery(InjectionValveAction& action, int32_t result);

    int32_t driveId;
    InjectionValveDrive driveParams;
    std::unique_ptr<OLStepperMotorOpSeqDev> motor;
    std::unique_ptr<ODF_LocalObjectContainer> podContainer;
    // "InjValveMoves": the column line, then one line per move; there from init phase 2 to de-init
    // phase 5.
    std::unique_ptr<DiagBuffer> moves;
    bool encoderKnown = false;
    bool initialized = false;
    double adjustAngle = 0.0;
    bool changeMode = false;
    PodPositionGroup setGroup;
    PodPositionGroup currentGroup;
    int32_t logicalPosition = -1;
    int32_t targetPositionIndex = -1;
    int32_t positionIndex = -1;
    double targetPodAngle = 0.0;
    double podAngle = 0.0;
    double previousPodAngle = 0.0;
    double targetDriveAngle = 0.0;
    double driveAngle = 0.0;
    int32_t targetDriveCounts = 0;
    int32_t driveCounts = 0;
    // Compared with a group's flowmax at a group change; nothing sets it.
    double flowLimitReference = 0.0;
    double depressPressure = -1.0;
    double depressVolume = -1.0;
    int32_t depressTime = 0;
    InjectionValveMoveRecord lastMove;
};
