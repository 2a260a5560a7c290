/*
 * Carries an owned calibration job to the calibration device. Unlike the actions with a fixed
 * selector, this one takes it from the caller.
 */
#include "RobotCalibrationAct_ProcessCalibJob.h"

#include "CalibNames.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RobotCalibrationAct_ProcessCalibJob, RobotCalibrationAction, SignalType::KIND_SIGNAL, "RobotCalibrationAct_ProcessCalibJob")

RobotCalibrationAct_ProcessCalibJob::RobotCalibrationAct_ProcessCalibJob(std::unique_ptr<CalibJob> job, int32_t selector)
    : RobotCalibrationAction(KIND_PROCESS_CALIB_JOB, selector), job(std::move(job))
{
}

RobotCalibrationAct_ProcessCalibJob::~RobotCalibrationAct_ProcessCalibJob() = default;

std::string RobotCalibrationAct_ProcessCalibJob::details() const
{
    // The job may be null, so it is tested before its text is requested.
    return ", CJDB=(" + (job ? job->toString() : std::string("Empty]")) + ")";
}
