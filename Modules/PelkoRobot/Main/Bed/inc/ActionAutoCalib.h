#pragma once

#include "BedDeviceAction.h"

#include <cstdint>
#include <string>

// An action of the scheduled calibration: a job and three integer parameters; the job is its action
// code. Made by a sender on any thread, then used by one process at a time.
class ActionAutoCalib : public BedDeviceAction
{
    TYPED_OBJECT(ActionAutoCalib)

public:
    enum Job : int32_t
    {
        JOB_UNDEF = -1,
        JOB_EXEC_SCHEDULED_CALIB_JOB = 0,
        JOB_EXEC_SERVICE_CALIB_DRAWER = 1,
        JOB_EXEC_SERVICE_CALIB_STORE = 2,
        JOB_EXEC_SERVICE_CALIB_ZERO = 3,
    };

    ActionAutoCalib();
    explicit ActionAutoCalib(int32_t job, int32_t p0 = 0, int32_t p1 = 0, int32_t p2 = 0);
    ~ActionAutoCalib() override;

    // "JOB_UNDEF" ... "JOB_EXEC_SERVICE_CALIB_ZERO"; "undefined" for any other.
    static const char* jobName(int32_t job);
    // "RA_DONE", "RE_INTERRUPTED", "RE_ABORTED", "RE_DEPENDENT_ACTION_FAILED"; "NO_TEXT_DEFINED" for any other.
    static const char* resultText(int32_t result);
    int32_t getActionCode() override { return job; }
    // ", JobID=<number>" and "para[ <p0>, <p1>, <p2>] ".
    std::string printParams(const std::string& indent) override;

    int32_t job = JOB_UNDEF;
    int32_t p0 = 0;
    int32_t p1 = 0;
    int32_t p2 = 0;
    int32_t result = 0;

protected:
    BedDevice& device() const override;
};
