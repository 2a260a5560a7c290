#include "BedConfigMgrAct_ConfigPhysPayLoad.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(BedConfigMgrAct_ConfigPhysPayLoad, BedConfigMgrAction, SignalType::KIND_SIGNAL, "BedConfigMgrAct_ConfigPhysPayLoad")

BedConfigMgrAct_ConfigPhysPayLoad::BedConfigMgrAct_ConfigPhysPayLoad(const ContainerTagDataBlock& block)
    : BedConfigMgrAction(JOB_CONFIG_PHYSPAYLOAD), block(block), HWPI(block.HWPI), query(false)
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
    appendDetailLine(std::string(query ? "qry," : "") + "HWPI=" + std::to_string(HWPI));
}

BedConfigMgrAct_ConfigPhysPayLoad::~BedConfigMgrAct_ConfigPhysPayLoad() = default;
