#include "BedConfigMgrAct_Cmd.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_Cmd, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_Cmd")

BedConfigMgrAct_Cmd::BedConfigMgrAct_Cmd(int32_t job, const ODF_LocationAddress& address, const std::string& AI)
    : BedConfigMgrAction(job), address(address), AI(AI)
{
    appendDetailLine(address.ToString() + ",PI1=" + std::to_string(PI1) + ",AI='" + AI + "'");
}

BedConfigMgrAct_Cmd::~BedConfigMgrAct_Cmd() = default;
