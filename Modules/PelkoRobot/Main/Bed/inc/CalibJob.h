#pragma once

#include "CalibCmd.h"

#include <cstdint>
#include <string>

// A calibration job as the bed configuration manager and the calibration device pass it: the command,
// whose command field is the job type, and the id of the job's origin (SI), under which its result is
// stored (SO). A plain value.
struct CalibJob
{
    CalibJob() = default;
    CalibJob(const CalibCmd& command, int32_t SI) : command(command), SI(SI), SO(SI) {}

    // "CJDB: <command text>,SI=<origin id>".
    std::string toString() const;

    CalibCmd command;
    int32_t SI = 0;
    int32_t SO = 0;
};
