#pragma once

#include "BedDeviceAction.h"

#include <string>

class OpSeqDeviceGeneric;

// A job of the bed control on a drawer for a requesting device: lock (0) or unlock (1). Made by the
// requester on any thread, then used by one process at a time.
class ActionBedControl : public BedDeviceAction
{
    TYPED_OBJECT(ActionBedControl)

public:
    enum Job : int32_t
    {
        JOB_UNDEF = -1,
        JOB_DRAWER_LOCK = 0,
        JOB_DRAWER_UNLOCK = 1,
    };
    enum Result : int32_t
    {
        RE_DRAWER_NOT_PRESENT = 6,
        RE_DRAWER_INVALID_POS = 7,
    };

    ActionBedControl();
    // The two further parameters are carried and not used.
    ActionBedControl(int32_t job, const OpSeqDeviceGeneric* requester, int32_t drawer, void* parameter = nullptr,
                     int32_t value = 0);
    ~ActionBedControl() override;

    // "JOB_UNDEF" for -1, "undefined" for another unknown job.
    static const char* jobName(int32_t job);
    const char* getResultText() override;
    int32_t getActionCode() override { return job; }
    // The base text, ".", the job name, ": '<requester>' para[ <drawer>, <pointer>, <value>] ".
    std::string printParams(const std::string& indent) override;

    int32_t job = JOB_UNDEF;
    int32_t drawer = 0;
    void* parameter = nullptr;
    int32_t value = 0;
    std::string requester;

protected:
    BedDevice& device() const override;
};
