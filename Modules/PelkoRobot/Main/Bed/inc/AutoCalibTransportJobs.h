#pragma once

#include <memory>

class OpSeqAction;
class SigConsumer;
struct CalibCmd;
struct CalibJob;

// The concurrent transport's jobs that the scheduled calibration runs: a calibration job or command of
// client 0 (the transport allocates the robot and hands it to the calibration device) and the move home.
// The robot module installs the maker in its ServiceSlot; without one the scheduled calibration runs
// nothing. The caller owns a made action until it executes it.
class AutoCalibTransportJobs
{
public:
    virtual OpSeqAction* calibJob(std::unique_ptr<CalibJob> job) = 0;
    virtual OpSeqAction* calibCommand(const CalibCmd& command) = 0;
    virtual OpSeqAction* home(SigConsumer* requester) = 0;

protected:
    ~AutoCalibTransportJobs() = default;
};
