/*
 * Builds a manager request that has no parameters: the job code handed to BedConfigMgrAction is
 * all it adds.
 */
#include "BedConfigMgrAct_CalibJobsEmission.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_CalibJobsEmission, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_CalibJobsEmission")

BedConfigMgrAct_CalibJobsEmission::BedConfigMgrAct_CalibJobsEmission() : BedConfigMgrAction(JOB_CALIB_JOBS_EMISSION) {}

BedConfigMgrAct_CalibJobsEmission::~BedConfigMgrAct_CalibJobsEmission() = default;
