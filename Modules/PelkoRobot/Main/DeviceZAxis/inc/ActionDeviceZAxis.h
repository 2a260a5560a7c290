#pragma once

#include "ActionTraceList.h"
#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>

class DeviceZAxis;
class TotabSignal;

// One job of the Z-axis device with its target, speeds and currents, the bottom-sensing limits and the
// block reaction, and the results the job leaves in it. Used by the thread that holds it.
class ActionDeviceZAxis : public OpSeqActionGeneric
{
    TYPED_OBJECT(ActionDeviceZAxis)

public:
    enum Job : int32_t
    {
        JOB_Z_INIT = 0,
        JOB_RESET = 1,
        JOB_OFF = 2,
        JOB_HOME = 3,
        JOB_MOVE_TO_POS = 4,
        JOB_QUERY_POS = 5,
        JOB_BOTTOM_SENSE = 6,
        JOB_PARK = 7,
    };
    enum Result : int32_t
    {
        RE_NOT_INITIALIZED = 1000,
        RE_INIT_FAILED = 1001,
        RE_MOVE_FAILED = 1002,
        RE_NOT_REACHED_HOMEBLOCK = 1003,
        RE_BOTTOMSENSE_FAILED = 1004,
        RE_MOTOR_ERROR = 1005,
        RE_INVALID_Z_POS = 1006,
        RE_MOTOR_SHUTOFF = 1007,
    };

    ActionDeviceZAxis(DeviceZAxis* device, int32_t job, int32_t zPos_um, int32_t speed_mmps, int32_t current_mA,
                      int32_t zPosBtmSenseLowest_um, int32_t zPosBtmSenseFinalRel_um, int32_t speedBtmSense_mmps,
                      int32_t currentBtmSense_mA, int32_t blockTimeOut_ms, bool blockShutOff);
    // A job with the usual tail: target 0, drive defaults, lowest 0, final 1000, block time-out 5000 ms,
    // re-homing after a block.
    ActionDeviceZAxis(DeviceZAxis* device, int32_t job);
    // A command still waiting for its answer is answered with the action's reply (aborted when it has
    // none): a job that never reached its device leaves no command unanswered.
    ~ActionDeviceZAxis() override;

    // "UNKNOWN" for a number outside the job table.
    static const char* jobName(int32_t job);
    static const char* resultText(int32_t result);

    const char* getResultText() override { return resultText(getReply()); }
    // Sends the action to its device's host process.
    void execute() override;
    int32_t getActionCode() override { return job; }
    std::string describe() override;
    std::string printParams(const std::string& indent) override;
    const char* getJobName() const { return jobName(job); }

    DeviceZAxis* device;
    int32_t job;
    int32_t zPos_um;
    int32_t speed_mmps;
    int32_t current_mA;
    int32_t zPosBtmSenseLowest_um;
    int32_t zPosBtmSenseFinalRel_um;
    int32_t speedBtmSense_mmps;
    int32_t currentBtmSense_mA;
    int32_t blockTimeOut_ms;
    bool blockShutOff;
    bool clampTarget = true;
    int32_t zPosAct_um = 0;
    int32_t zBottom_um = 0;
    bool foundBottom = false;
    // The command answered when the job finishes; the action owns it until then.
    TotabSignal* replyCommand = nullptr;
    ActionTraceList traceList{this};
};
