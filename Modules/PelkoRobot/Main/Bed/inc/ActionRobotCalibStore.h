#pragma once

#include "BedDeviceAction.h"

#include <cstdint>
#include <string>

// An action of the calibration store: a job and three integer parameters. The store has no jobs: it
// completes every action at once as failed. Its reply texts are the generic ones.
// Made by a sender on any thread, then used by one process at a time.
class ActionRobotCalibStore : public BedDeviceAction
{
    TYPED_OBJECT(ActionRobotCalibStore)

public:
    ActionRobotCalibStore();
    ActionRobotCalibStore(int32_t job, int32_t p1, int32_t p2, int32_t p3);
    ~ActionRobotCalibStore() override;

    // "JOB_UNDEF" for -1, "undefined" for any other: the store has no job table.
    static const char* jobName(int32_t job);

    int32_t getActionCode() override { return job; }
    // "para[ <p1>, <p2>, <p3>] ".
    std::string printParams(const std::string& indent) override;

    int32_t job = -1;
    int32_t p1 = 0;
    int32_t p2 = 0;
    int32_t p3 = 0;

protected:
    BedDevice& device() const override;
};
