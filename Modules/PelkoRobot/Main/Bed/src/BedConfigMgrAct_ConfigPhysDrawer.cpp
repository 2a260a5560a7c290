/*
 * Records a drawer configuration request as text when it is built and, after the job, the front
 * and back data as further lines.
 */
#include "BedConfigMgrAct_ConfigPhysDrawer.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_ConfigPhysDrawer, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_ConfigPhysDrawer")

BedConfigMgrAct_ConfigPhysDrawer::BedConfigMgrAct_ConfigPhysDrawer(int32_t D, uint8_t DP)
    : BedConfigMgrAction(JOB_CONFIG_PHYSDRAWER), D(D), DP(DP)
{
    // std::to_string widens the uint8_t to int, so a DP of 3 prints as "3".
    appendDetailLine("D=" + std::to_string(D) + ",DP=" + std::to_string(DP));
}

void BedConfigMgrAct_ConfigPhysDrawer::appendReplyDetails()
{
    appendDetailLine(front.toString());
    appendDetailLine(back.toString());
}

BedConfigMgrAct_ConfigPhysDrawer::~BedConfigMgrAct_ConfigPhysDrawer() = default;
