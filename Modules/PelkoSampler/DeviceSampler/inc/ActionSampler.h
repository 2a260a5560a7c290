#pragma once

#include "ODF_LocationAddress.h"
#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>

// A job of the sampler device: the clean-up after an aborted analysis, the needle to a target, the draw
// (which ends at once), or the high-pressure limit to the connected partners. Used like every action by
// the thread that holds it.
class ActionSampler : public OpSeqActionGeneric
{
    TYPED_OBJECT(ActionSampler)

public:
    enum Job : int32_t
    {
        JOB_UNDEF = -1,
        JOB_CLEANUP_ABORT = 0,
        JOB_NEEDLE_TO_TARGET = 1,
        JOB_NEEDLE_INTO_TARGET = 2,
        JOB_DRAW = 3,
        JOB_SET_HIGH_PRESS_LIMIT = 4,
    };
    enum Result : int32_t
    {
        RE_VIAL_MISSING = 6,
        RE_VIAL_POS_NOT_VALID = 7,
        RE_CLOSED_REMOTE_SERVICE = 8,
    };

    ActionSampler();
    ActionSampler(int32_t job, const ODF_LocationAddress& target, int32_t firstValue = 0, void* firstPointer = nullptr,
                  int32_t secondValue = 0, void* secondPointer = nullptr);
    ActionSampler(int32_t job, int32_t firstValue, void* firstPointer, int32_t secondValue, void* secondPointer);
    ~ActionSampler() override;

    // "undefined" for a number outside the job table.
    static const char* jobName(int32_t job);
    static const char* resultText(int32_t result);

    const char* getResultText() override { return resultText(getReply()); }
    // Goes to the process that hosts the sampler device.
    void execute() override;
    int32_t getActionCode() override { return job; }
    std::string printParams(const std::string& indent) override;

    int32_t job = JOB_UNDEF;
    int32_t firstValue = 0;
    void* firstPointer = nullptr;
    int32_t secondValue = 0;
    void* secondPointer = nullptr;
    ODF_LocationAddress target;
};
