#pragma once

#include "ActionTraceList.h"
#include "ODF_LocationAddress.h"
#include "OpSeqActionGeneric.h"
#include "ZAxisNcbCmd.h"

#include <cstdint>
#include <string>

// A needle move of the sampler through the transport link: to a bed location, to one of the robot's
// functional positions, or in Z with a needle command (whose measured fields come back in result).
// Used like every action by the thread that holds it.
class ActionTransportLink : public OpSeqActionGeneric
{
    TYPED_OBJECT(ActionTransportLink)

public:
    enum Job : int32_t
    {
        JOB_MOVE_TO_POS = 0,
        JOB_MOVE_NEEDLE_TO_Z_POS = 1,
        JOB_MOVE_TO_INTERNAL_POS = 2,
    };
    enum Result : int32_t
    {
        RE_VIAL_POS_NOT_VALID = 1000,
        RE_NEEDLE_ERROR = 1001,
        RE_VIAL_MISSING = 1002,
    };

    // Sub-command HOMEPOS, 500 um final distance above the bottom, the drive's speeds and currents.
    static ZAxisNcbCmd defaultNeedleCommand();

    ActionTransportLink();
    ActionTransportLink(int32_t job, const ODF_LocationAddress& target, int32_t firstValue, int32_t secondValue);
    ActionTransportLink(int32_t job, int32_t firstValue, int32_t secondValue);
    ActionTransportLink(int32_t job, const ZAxisNcbCmd& command);
    ~ActionTransportLink() override;

    // "undefined" for a number outside the job table.
    static const char* jobName(int32_t job);
    static const char* resultText(int32_t result);

    const char* getResultText() override { return resultText(getReply()); }
    // Goes to the process that hosts the link.
    void execute() override;
    int32_t getActionCode() override { return job; }
    std::string describe() override;
    std::string printParams(const std::string& indent) override;

    ActionTraceList traceList{this};
    int32_t job = -1;
    ODF_LocationAddress target;
    // The internal position for JOB_MOVE_TO_INTERNAL_POS.
    int32_t firstValue = 0;
    int32_t secondValue = 0;
    ZAxisNcbCmd command = defaultNeedleCommand();
    ZAxisNcbCmd result = defaultNeedleCommand();
};
