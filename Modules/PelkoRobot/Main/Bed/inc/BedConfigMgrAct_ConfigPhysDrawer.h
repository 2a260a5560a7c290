#pragma once

#include "BedConfigMgrAction.h"
#include "ContainerTagDataBlock.h"

// Configures drawer D, present when DP is not 0, with the tag data of its front and back position.
class BedConfigMgrAct_ConfigPhysDrawer : public BedConfigMgrAction
{
    TYPED_OBJECT(BedConfigMgrAct_ConfigPhysDrawer)

public:
    BedConfigMgrAct_ConfigPhysDrawer(int32_t D, uint8_t DP);
    ~BedConfigMgrAct_ConfigPhysDrawer() override;
    // The texts of the two blocks.
    void appendReplyDetails() override;

    int32_t D;
    uint8_t DP;
    ContainerTagDataBlock front;
    ContainerTagDataBlock back;
};
