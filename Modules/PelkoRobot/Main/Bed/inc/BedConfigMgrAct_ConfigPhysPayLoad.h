#pragma once

#include "BedConfigMgrAction.h"
#include "ContainerTagDataBlock.h"
#include "PayloadIdentity.h"

// Configures the payload of a hardware position from its tag data, or only queries the payload of a
// hardware position index.
class BedConfigMgrAct_ConfigPhysPayLoad : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_ConfigPhysPayLoad)

public:
    // Configures: the index is the block's.
    explicit BedConfigMgrAct_ConfigPhysPayLoad(const ContainerTagDataBlock& block);
    // Queries: a block is made for the index.
    explicit BedConfigMgrAct_ConfigPhysPayLoad(int32_t HWPI);
    ~BedConfigMgrAct_ConfigPhysPayLoad() override;
    // The block's text and ",FISS=" with the found-in-shadow flag.
    void appendReplyDetails() override;

    ContainerTagDataBlock block;
    int32_t HWPI;
    bool query;
    PayloadIdentity identity;
    bool foundInShadow = false;

private:
    void appendRequestLine();
};
