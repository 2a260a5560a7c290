/*
 * Carries a calibration request for the transport device, built either from a ready CalibJob or
 * from a plain CalibCmd, with the outcome fields beside it.
 */
#include "ConcurrTrnspAct_CalibCmd.h"

#include "CalibJob.h"

ConcurrTrnspAct_CalibCmd::ConcurrTrnspAct_CalibCmd() : ConcurrTrnspAct_CalibCmd(0, defaultCommand()) {}

// Takes ownership of the job, so the caller's pointer is empty afterwards; calibCmd gets no value
// from the caller on this path.
ConcurrTrnspAct_CalibCmd::ConcurrTrnspAct_CalibCmd(int32_t handle, std::unique_ptr<CalibJob> job)
    : ConcurrentTransportAction(KIND_CALIB, "ConcurrTrnspAct_CalibCmd"), calibJob(std::move(job))
{
    this->handle = handle;
}

ConcurrTrnspAct_CalibCmd::ConcurrTrnspAct_CalibCmd(int32_t handle, const CalibCmd& command)
    : ConcurrentTransportAction(KIND_CALIB, "ConcurrTrnspAct_CalibCmd"), calibCmd(command)
{
    this->handle = handle;
}

ConcurrTrnspAct_CalibCmd::~ConcurrTrnspAct_CalibCmd() = default;

std::string ConcurrTrnspAct_CalibCmd::printParams(const std::string& indent)
{
    // Prints calibCmd but not calibJob.
    return ConcurrentTransportAction::printParams(indent) + " CalibCmd=(" + calibCmd.toString() + ")" +
           ", Hit=" + std::to_string(Hit ? 1 : 0) + ", CMR=(" + cmr.toString() + ")" +
           ", CalibState=" + std::to_string(CalibState) +
           " CalibTranslationUpdateResult=" + std::to_string(CalibTranslationUpdateResult);
}
