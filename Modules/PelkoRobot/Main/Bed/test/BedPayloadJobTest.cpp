#include "ActionTestSupport.h"
#include "BedConfigMgrAct_ConfigPhysPayLoad.h"
#include "BedConfigResult.h"
#include "ContainerTagDataBlock.h"
#include "DefaultRackDefinitions.h"
#include "DeviceAutoCalib.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceRobotCalibration.h"
#include "EventController.h"
#include "ObjectDefinitionFactory.h"
#include "ODF_DBVolume.h"
#include "ODF_ObjectIdentity.h"
#include "ODF_Signal_DBDelete.h"
#include "OSUtilProcessInfo.h"
#include "StoreCell.h"

#include <gtest/gtest.h>

// The payload job with the block's object device: the rack object of a payload stands in its drawer
// position's volume while the payload is on the bed.
namespace
{
constexpr int32_t HWPI = 1;
constexpr char RACK[] = "P5120-60025";

// The tag data of a tube rack at the position, or of the position without a rack.
ContainerTagDataBlock TubeRackTag(bool present)
{
    ContainerTagDataBlock block(HWPI);
    if (!present)
    {
        block.setPresent(false);
        return block;
    }
    block.setPN(RACK);
    block.setSN("S1");
    return block;
}
}  // namespace

// The object device no longer holds the rack's object when the rack's tag goes: the rack leaves the bed
// all the same, and the job reports the failed removal instead of success.
TEST(BedPayloadJobTest, ARackWhoseObjectCannotBeRemovedLeavesTheBedAndTheJobFails)
{
    // With the core's event controller, which takes the manager's change events.
    StoreCell cell({DeviceRobotCalibration::getInstance(), DeviceBedConfigMgr::getInstance(), DeviceAutoCalib::instance()},
                   true);
    cell.InHost([] {
        // The robot's core sends its bed and calibration events to the groups of mask 6.
        EventController::registerGroupSender(OSUtil::GetCurrentBlock(), 6);
        buildDefaultRackDefinitions();
    });
    EXPECT_EQ(0, ExecuteAndTakeBack(new BedConfigMgrAct_ConfigPhysPayLoad(TubeRackTag(true))));
    // Taken out of the position's volume behind the manager's back; the manager's own removal comes after it.
    cell.InHost([] {
        ObjectDefinitionFactory::SendToHostingDevice(
            new ODF_Signal_DBDelete(ODF_ObjectIdentity(ContainerTagDataBlock::tagNameOf(HWPI), RACK), 0, false));
    });
    EXPECT_EQ(ODF_DBVolume::ERROR_NOT_FOUND, ExecuteAndTakeBack(new BedConfigMgrAct_ConfigPhysPayLoad(TubeRackTag(false))));
    EXPECT_EQ(RE_HWPOS_EMPTY, ExecuteAndTakeBack(new BedConfigMgrAct_ConfigPhysPayLoad(HWPI)));
}
