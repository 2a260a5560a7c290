/*
 * Serves two uses of one job: passing a tag data block in, or asking for one by index. The
 * constructor chosen sets the query flag, and both end in the same request line.
 */
#include "BedConfigMgrAct_ConfigPhysPayLoad.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_ConfigPhysPayLoad, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_ConfigPhysPayLoad")

BedConfigMgrAct_ConfigPhysPayLoad::BedConfigMgrAct_ConfigPhysPayLoad(const ContainerTagDataBlock& block)
    : BedConfigMgrAction(JOB_CONFIG_PHYSPAYLOAD), block(block), HWPI(block.getHWPI()), query(false)
{
    appendRequestLine();
}

BedConfigMgrAct_ConfigPhysPayLoad::BedConfigMgrAct_ConfigPhysPayLoad(int32_t HWPI)
    : BedConfigMgrAction(JOB_CONFIG_PHYSPAYLOAD), block(HWPI), HWPI(HWPI), query(true)
{
    appendRequestLine();
}

void BedConfigMgrAct_ConfigPhysPayLoad::appendRequestLine()
{
    // With index 12 a query reads "qry,HWPI=12" and the other form "HWPI=12".
    appendDetailLine(std::string(query ? "qry," : "") + "HWPI=" + std::to_string(HWPI));
}

void BedConfigMgrAct_ConfigPhysPayLoad::appendReplyDetails()
{
    // Prints the block as it is now, so it must be filled before.
    appendDetailLine(block.toString() + ",FISS=" + std::to_string(foundInShadow ? 1 : 0));
}

BedConfigMgrAct_ConfigPhysPayLoad::~BedConfigMgrAct_ConfigPhysPayLoad() = default;
