#pragma once

#include "OpSeqActionGeneric.h"

#include <array>
#include <cstdint>
#include <string>

// A job of the selection valves: set the put-one valves (values 0 to 3), set the solvent valves (values
// 0 and 1) or close them all; a value of 1 opens its valve, any other closes it. Used like every action
// by the thread that holds it.
class ActionDeviceSelectionValve : public OpSeqActionGeneric
{
    TYPED_OBJECT(ActionDeviceSelectionValve)

public:
    enum Job : int32_t
    {
        JOB_SV_PUTONE_CNTRL = 0,
        JOB_SV_SOLVENT_CNTRL = 1,
        JOB_SV_CLOSE_ALL = 2,
    };
    static constexpr size_t VALUE_COUNT = 6;

    explicit ActionDeviceSelectionValve(int32_t job = -1, std::array<int32_t, VALUE_COUNT> values = {});
    ~ActionDeviceSelectionValve() override;

    // "UNDEF" for -1, "undefined" for a number outside the job table.
    static const char* jobName(int32_t job);

    // Goes to the process that hosts the valve device.
    void execute() override;
    int32_t getActionCode() override { return job; }
    // "<type>:<parameters>".
    std::string describe() override;
    // "<job name> - <value 0>, ..., <value 5>".
    std::string printParams(const std::string& indent) override;

    int32_t job;
    std::array<int32_t, VALUE_COUNT> values;
};
