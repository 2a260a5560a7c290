#pragma once

#include "OLStepperMotorDrive.h"
#include "OLStepperMoveCheck.h"
#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OLStepperMotorOpSeqDev;
class OLStepperMoveControl;

// A job for an open-loop stepper axis: the motor id selects the device of the calling block, the job
// what it does; a move's outcome comes back in status, resultFlags and the measured positions. Used by
// the thread that holds it, like every action.
class OLStepperMotorAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(OLStepperMotorAction)

public:
    enum Job : int32_t
    {
        UNDEF = -1,
        MOVE_RELATIVE = 0,
        MOVE_ABSOLUTE = 1,
        MOVE_RELATIVE_ABORTABLE = 2,
        MOVE_ABSOLUTE_ABORTABLE = 3,
        SET_ENCODER = 4,
        READ_ENCODER = 5,
        POWER_OFF = 6,
        ENC_DIAG_ON = 7,
        ENC_DIAG_OFF = 8,
        TEST_FWD = 9,
        TEST_REV = 10,
        TEST_STOP = 11,
        RESET_ENC_INDEX_SEEN = 12,
        MOVE_FWD_CONTINUOUSLY = 13,
        MOVE_REV_CONTINUOUSLY = 14,
        MOVE_STOP = 15,
    };

    enum Result : int32_t
    {
        RE_TIMEOUT = 5,
        RE_MOTOR_DRV_ERROR = 6,
        RE_UNEXPECTED_BLOCKED = 7,
        RE_EXPECTED_BLOCKED_FAILED = 8,
        RE_MOVE_ABORTED = 9,
    };

    static constexpr uint32_t RES_FL_BLOCKED = 0x1;
    static constexpr uint32_t RES_FL_ARRIVED = 0x2;
    static constexpr uint32_t RES_FL_ABORTED_EXT = 0x4;
    static constexpr uint32_t RES_FL_ERROR = 0x8000000;

    // moveControl (may be null: the drive's default) is owned by the action from now on.
    explicit OLStepperMotorAction(int32_t motorId = 0, int32_t job = UNDEF, int32_t value = 0, int32_t speed = -1,
                                  int32_t current = -1, int32_t holdCurrent = -1, int32_t accel = -1,
                                  bool expectBlock = false, bool extStop = false,
                                  OLStepperMoveControl* moveControl = nullptr, int32_t minSpeed = -1,
                                  int32_t accelSpeedDiv = OLStepperMotorDrive::DEFAULT_ACCEL_SPEED_DIV,
                                  int32_t direction = OLStepperMotorDrive::DIR_AUTO);
    ~OLStepperMotorAction() override;

    // " RES_FL_..." for each set flag, " RES_FL_NONE" for none.
    static std::string resultFlagsText(uint32_t flags);
    static const char* jobName(int32_t job);
    static const char* resultText(int32_t result);

    int32_t getActionCode() override { return job; }
    const char* getResultText() override { return resultText(getReply()); }
    // Finds the device of the motor in the calling block and sends the action to the block's stepper
    // host; an unknown motor (after its panic) or a block without host finishes it RE_ABORTED.
    void execute() override;
    std::string describe() override;
    std::string printParams(const std::string& indent) override;
    std::string printState(const std::string& indent) override;

    const char* getJobName() const { return jobName(job); }
    OLStepperMoveControl* getMoveControl() const { return moveControl.get(); }

    int32_t motorId;
    int32_t job;
    int32_t value;
    int32_t speed;
    int32_t current;
    int32_t holdCurrent;
    int32_t accel;
    bool extStop;
    bool expectBlock;
    int32_t minSpeed;
    int32_t accelSpeedDiv;
    int32_t direction;
    int32_t status = 20000;
    uint32_t resultFlags = 0;
    int32_t encoder = 0;
    int32_t steps = 0;
    int32_t evaluationStatus = 0;
    int32_t statusRegister = 0;
    int32_t startPosition = 0;
    int32_t targetDistance = 0;
    int32_t movedDistance = 0;
    int32_t moveTime = 0;
    // The check the requester asks for at the end of the move; none for most moves.
    std::optional<OLStepperMoveCheck> moveCheck;

private:
    std::unique_ptr<OLStepperMoveControl> moveControl;
};
