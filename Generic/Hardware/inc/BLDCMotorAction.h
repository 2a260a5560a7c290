#pragma once

#include "BLDCLogRecord.h"
#include "BLDCMotorDrive.h"
#include "ContinuousMonitorConfig.h"
#include "OpSeqActionGeneric.h"
#include "ThermalSimulationConfig.h"
#include "TransientMonitorConfig.h"

#include <cstdint>
#include <string>

// A job for a brushless-DC axis: the motor id selects the device, the job what it does; what the job
// found comes back in the action (positions, monitor records and states, result values). Every action
// built takes the next unique move id (UMID) of the program. Used by the thread that holds it.
class BLDCMotorAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(BLDCMotorAction)

public:
    enum Job : int32_t
    {
        MOVE_RELATIVE = 0,
        MOVE_ABSOLUTE = 1,
        INIT = 2,
        SET_ACTPOS_TO_REF = 3,
        GET_ACTPOS = 4,
        CONT_MON_STATE_GET = 5,
        SET_MODE = 6,
        SHUTDOWN = 7,
        FIND_INDEX = 8,
        FIND_INDEX_FORCED = 9,
        TRANS_MON_CFG_DEF_SET = 10,
        TRANS_MON_CFG_DEF_GET = 11,
        CONT_MON_CFG_SET = 12,
        CONT_MON_CFG_GET = 13,
        THERM_SIM_CFG_SET = 14,
        THERM_SIM_CFG_GET = 15,
        MEASURE_ENCODER_OFFSET = 16,
        MEASURE_COIL_POSITION = 17,
        CHECK_COILS = 18,
        SET_CONTROL_PARAMETERS = 19,
        SET_TYPE = 20,
        READ_TYPE = 21,
        READ_ENCODER_ERROR = 22,
        DRIVEOBJECTNAME_SET = 23,
        DRIVEOBJECTNAME_GET = 24,
        ALLOW_OPSEQ_CMD = 25,
        DENY_OPSEQ_CMD = 26,
        LAST_JOB = DENY_OPSEQ_CMD,
    };

    enum Result : int32_t
    {
        RE_BLOCKED_OR_ENCODER_FAILED = 5,
        RE_TAG_FAILED = 6,
        RE_MOTOR_PHASE_CURRENT = 7,
        RE_MOTOR_PHASE_ANGLE = 8,
        RE_ENCODER_MOTOR_DIRECTION = 9,
        RE_ENCODER_CONNECTION = 10,
        RE_ENCODER_BOARD_CONNECTION = 11,
        RE_ENCODER_NO_MOVEMENT = 12,
        RE_ENCODER_FAILED = 13,
        RE_LOW_CURRENT = 14,
        RE_CONCURRENCY = 15,
        RE_NO_INDEX_OR_MOTOR_FOUND = 16,
        RE_INDEXSEARCH_FAILED = 17,
        RE_INDEXSEARCH_FAILED_FINAL = 18,
    };

    // The UMID of the first action of the program.
    static constexpr int32_t FIRST_UMID = 1000;

    explicit BLDCMotorAction(int32_t motorId = 0, int32_t job = -1, int32_t position = 0, int32_t speed = -1,
                             int32_t current = -1, int32_t set3 = -1,
                             const TransientMonitorConfig& config = unsetTransientMonitorConfig());
    ~BLDCMotorAction() override;

    // Draws the next UMID of the program (the combined ramp moves draw from the same counter).
    static int32_t nextUmid();
    // A configuration with every numeric field -1 and both flags clear: the drive's defaults throughout.
    static TransientMonitorConfig unsetTransientMonitorConfig();
    // "undefined" for a number outside the job table.
    static const char* jobName(int32_t job);
    // The common texts, the drive's texts and then this device's; "RE_UNKNOWN" for any other code.
    static const char* resultText(int32_t result);

    const char* getResultText() override { return resultText(getReply()); }
    // Sends the action to the device of its motor id; without such a device it comes back RE_ABORTED at
    // once with a trace line naming the id.
    void execute() override;
    int32_t getActionCode() override { return job; }
    std::string describe() override;
    std::string printParams(const std::string& indent) override;
    virtual const char* getJobName() { return jobName(job); }

    bool isMove() const { return job == MOVE_RELATIVE || job == MOVE_ABSOLUTE; }

    int32_t umid;
    int32_t motorId;
    int32_t job;
    int32_t position;
    int32_t speed;
    int32_t current;
    int32_t set3;
    TransientMonitorConfig requestedConfig;
    ContinuousMonitorConfig contMonConfig;
    ThermalSimulationConfig thermSimConfig;
    std::string driveObjectName;
    int32_t transientMonitorResultFlag = 0;
    int32_t encoderValue = 0;
    TransientMonitorConfig actualConfig;
    // The drive's move supervision, monitor word, thermal state and status word at the end of a move
    // (the thermal state and status also for CONT_MON_STATE_GET), with the texts of the two states then.
    BLDCMotorDrive::MoveState moveState{};
    uint32_t transientMonitorWord = 0;
    BLDCMotorDrive::ThermalState thermalState{};
    uint32_t driveStatusWord = 0;
    std::string moveStateText;
    std::string thermalStateText;
    BLDCLogRecord startRecord;
    BLDCLogRecord endRecord;
    std::string positionsText;
    std::string replyText;
    int32_t resultValue = 0;
    uint8_t indexSeen = 0;
    uint8_t indexFound = 0;
    uint16_t patternErrors = 0;
    uint16_t missingIndex = 0;
    uint16_t invalidIndex = 0;
    uint16_t mismatchIndex = 0;
    int32_t longestCorrection = 0;
};
