#pragma once

#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>

// A job for one valve of one valve device of the non-aborting valve device: its channel is the valve
// device, its job what to do with the valve. Used like every action by the thread that holds it.
class SolenoidValveActionNotAborting : public OpSeqActionGeneric
{
    TYPED_OBJECT(SolenoidValveActionNotAborting)

public:
    static constexpr uint32_t CLASS_ID = 54;

    enum Job : int32_t
    {
        JOB_DETECT_AND_LEAVE_OPEN = 0,
        JOB_OPEN = 1,
        JOB_CLOSE = 2,
        JOB_OVERDRIVE = 3,
        JOB_AUTO = 4,
        JOB_CLEAR_ERROR = 5,
        LAST_JOB = JOB_CLEAR_ERROR,
    };
    enum Result : int32_t
    {
        RE_NOT_PRESENT = 5,
        RE_OTHER_VALVE_ENABLED = 6,
        RE_CURRENT_STUCK = 7,
        RE_OVERCURRENT = 8,
    };

    explicit SolenoidValveActionNotAborting(int32_t device = 0, int32_t job = JOB_AUTO, uint8_t valveNo = 0);
    ~SolenoidValveActionNotAborting() override;

    // "undefined" for a number outside the job table.
    static const char* jobName(int32_t job);
    static const char* resultText(int32_t result);

    // The generic action's image, then the job and the valve number.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;
    const char* getResultText() override { return resultText(getReply()); }
    // Goes to the process of the valve device; without the device it panics (and comes back RE_ABORTED
    // should the panic return).
    void execute() override;
    int32_t getActionCode() override { return job; }
    // "<type>:<job name> Valve#<valve>".
    std::string describe() override;
    // "<job name> Valve#<valve>".
    std::string printParams(const std::string& indent) override;
    SolenoidValveActionNotAborting* cloneAction() override;

    int32_t getJob() const { return job; }
    uint8_t getValveNo() const { return valveNo; }

private:
    int32_t job;
    uint8_t valveNo;
};
