/*
 * Hands a calibration job's reply to the manager and owns that job from construction on.
 */
#include "BedConfigMgrAct_ProcessCalibJobReply.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_ProcessCalibJobReply, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_ProcessCalibJobReply")

BedConfigMgrAct_ProcessCalibJobReply::BedConfigMgrAct_ProcessCalibJobReply(std::unique_ptr<CalibJob> job)
    : BedConfigMgrAction(JOB_CALIB_JOB_REPLY_PROCESSING), job(std::move(job))
{
    // The parameter hides the member and is empty after the move, hence this->job; a null job adds
    // no line.
    if (this->job)
    {
        appendDetailLine(this->job->toString());
    }
}

BedConfigMgrAct_ProcessCalibJobReply::~BedConfigMgrAct_ProcessCalibJobReply() = default;
