#pragma once

#include "BLDCLogRecord.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorDrive.h"
#include "OpSeqActionGeneric.h"
#include "TransientMonitorConfig.h"

#include <cstdint>
#include <string>
#include <vector>

class BLDCMotorOpSeqDev;
class OpSeqActionLocked;

// One motor of a combined ramp move: the caller fills the first group, the combined-ramp device the rest
// (effective values, what it found at the check, the ramp computation and the results at the end).
struct CombinedRampMotorJob
{
    BLDCMotorOpSeqDev* device = nullptr;
    int32_t Pos_Start_Cnts = 0;
    int32_t Pos_End_Cnts = 0;
    double Speed_Max_CntsPerMs = -1.0;
    double CtrlrSpeedReserveFactor = 1.5;
    double Acc_CntsPerMsMs = -1.0;
    int32_t Current_mA = -1;
    TransientMonitorConfig config = BLDCMotorAction::unsetTransientMonitorConfig();

    double ActSpeed_Max_CntsPerMs = 0.0;
    double ActAcc_CntsPerMsMs = 0.0;
    int32_t ActCurrent_mA = 0;
    BLDCMotorDrive* drive = nullptr;
    int32_t mode = -1;
    int32_t Pos_Initial_Cnts = -1;
    bool IsMotorAndIndexFound = false;
    int32_t Dist_Cnts = 0;
    double VirtDistToRealDistScaleFactor = 0.0;
    double VirtSpeed_Max_CntsPerMs = 0.0;
    double VirtAccel_CntsPerMsMs = 0.0;
    double AdaptedSpeed_MaxCntsPerMs = 0.0;
    double AdaptedAcc_CntsPerMsMs = 0.0;
    int32_t resultFlag = 0;
    int32_t EncoderVal = 0;
    int32_t resultCode = 0;
    TransientMonitorConfig activeConfig = BLDCMotorAction::unsetTransientMonitorConfig();
    BLDCMotorDrive::MoveState moveState{};
    uint32_t transientMonitorState = 0;
    BLDCMotorDrive::ThermalState thermalState{};
    uint32_t driveStatus = 0;

    std::string deviceName() const;
    // "Motor '<name>' Initial state: ...", "... Params: ...", "... Ramp comp.: ..."; the move result with
    // the drive's state texts (taken when the results have just been copied from it).
    std::string initialStateText() const;
    std::string paramsText() const;
    std::string rampText() const;
    std::string moveResultText() const;
};

// A move of several brushless-DC axes on one common ramp, run by the combined-ramp device. Every action
// built takes the next UMID of the axis actions. Used by the thread that holds it.
class BLDCCombinedRampMoveAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(BLDCCombinedRampMoveAction)

public:
    enum Job : int32_t
    {
        CRM_MOVE_RELATIVE = 0,
        CRM_MOVE_ABSOLUTE = 1,
    };
    enum Result : int32_t
    {
        RE_SOME_MOTOR_NOT_SEEN = 5,
        RE_SOME_MOTOR_CONTROLLER_OFF = 6,
        RE_SOME_MOTOR_BLOCKED = 7,
        RE_SOME_MOTOR_CM_ERROR = 8,
        RE_INVALID_JOBS = 9,
        RE_CONCURRENCY = 10,
    };

    explicit BLDCCombinedRampMoveAction(int32_t job = CRM_MOVE_RELATIVE);
    ~BLDCCombinedRampMoveAction() override;

    // "undefined" for a number outside the job table.
    static const char* jobName(int32_t job);
    // The drive's texts, then this action's, then the common ones.
    static const char* resultText(int32_t result);

    void addMotorJob(const CombinedRampMotorJob& motorJob) { motorJobs.push_back(motorJob); }

    const char* getResultText() override { return resultText(getReply()); }
    // Sends the action to the combined-ramp device's host; without the device it comes back RE_ABORTED.
    void execute() override;
    int32_t getActionCode() override { return job; }
    std::string describe() override;
    std::string printParams(const std::string& indent) override;
    const char* getJobName() const { return jobName(job); }

    int32_t job;
    int32_t umid;
    std::vector<CombinedRampMotorJob> motorJobs;
    int32_t transientMonitorResultFlag = 0;
    uint32_t monitorState = 0;
    uint32_t monitorCompanion = 0;
    BLDCLogRecord startRecord;
    BLDCLogRecord endRecord;
};

// A locked action and the combined-ramp action meant to run inside it: the locked action holds the
// combined-ramp device and every motor's axis device. The pair does not put the combined-ramp action
// into the locked action; its user does, and owns both.
class CombinedRampLockedPair
{
public:
    // "CRMJob_M1" with one motor job, "CRMJob_M2" with two; failIfLocked false.
    static CombinedRampLockedPair make(int32_t job, const CombinedRampMotorJob& first);
    static CombinedRampLockedPair make(int32_t job, const CombinedRampMotorJob& first,
                                       const CombinedRampMotorJob& second);

    // Adds one more motor job to the action and its axis device to the locks.
    void addMotorJob(const CombinedRampMotorJob& motorJob);

    OpSeqActionLocked* locked;
    BLDCCombinedRampMoveAction* action;

private:
    CombinedRampLockedPair(const char* name, int32_t job);
};
