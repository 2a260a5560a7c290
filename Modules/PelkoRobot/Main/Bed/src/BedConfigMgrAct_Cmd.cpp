/*
 * Pairs a command job's inputs with its outputs: the inputs become a detail line at construction,
 * the outputs when appendReplyDetails() runs.
 */
#include "BedConfigMgrAct_Cmd.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_Cmd, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_Cmd")

BedConfigMgrAct_Cmd::BedConfigMgrAct_Cmd(int32_t job, const ODF_LocationAddress& address, const std::string& AI,
                                         int32_t PI1)
    : BedConfigMgrAction(job), address(address), AI(AI), PI1(PI1)
{
    appendDetailLine(address.ToString() + ",PI1=" + std::to_string(PI1) + ",AI='" + AI + "'");
}

void BedConfigMgrAct_Cmd::appendReplyDetails()
{
    // Copies the outputs as they stand now, so they must be filled in before.
    appendDetailLine("PO1=" + std::to_string(PO1) + ",AO='" + AO + "'");
}

BedConfigMgrAct_Cmd::~BedConfigMgrAct_Cmd() = default;
