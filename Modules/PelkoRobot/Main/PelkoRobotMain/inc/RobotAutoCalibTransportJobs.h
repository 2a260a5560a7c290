#pragma once

#include "AutoCalibTransportJobs.h"

// The concurrent transport's actions for the scheduled calibration, installed for it by the robot module.
class RobotAutoCalibTransportJobs final : public AutoCalibTransportJobs
{
public:
    // Installs the one maker in the ServiceSlot of the scheduled calibration.
    static void install();

    OpSeqAction* calibJob(std::unique_ptr<CalibJob> job) override;
    OpSeqAction* calibCommand(const CalibCmd& command) override;
    // A move of client 0 to the functional position "Home".
    OpSeqAction* home(SigConsumer* requester) override;
};
