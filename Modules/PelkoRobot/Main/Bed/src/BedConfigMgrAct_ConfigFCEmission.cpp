/*
 * Asks the manager for one fixed job; the request adds neither parameters nor detail lines of its
 * own.
 */
#include "BedConfigMgrAct_ConfigFCEmission.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_ConfigFCEmission, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_ConfigFCEmission")

BedConfigMgrAct_ConfigFCEmission::BedConfigMgrAct_ConfigFCEmission() : BedConfigMgrAction(JOB_CONFIG_FC_EMISSION) {}

BedConfigMgrAct_ConfigFCEmission::~BedConfigMgrAct_ConfigFCEmission() = default;
