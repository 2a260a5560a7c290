#pragma once

#include "ActionTestSupport.h"
#include "BedConfigMgrAct_ConfigPhysPayLoad.h"
#include "ContainerTagDataBlock.h"
#include "DefaultRackDefinitions.h"
#include "DeviceAutoCalib.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceRobotCalibration.h"
#include "EventController.h"
#include "OSUtilProcessInfo.h"
#include "StoreCell.h"

#include <cstdint>
#include <string>

// The bed configuration manager on the robot's core with the calibration beside it and the default rack
// objects, and racks placed on its drawer positions by their tag data. The manager lives on with the
// one instance: a test takes its racks off again. Made and used on the test's thread.
class BedManagerCell
{
public:
    BedManagerCell()
    {
        cell.InHost([] {
            // The robot's core sends its bed events to the groups of mask 6.
            EventController::registerGroupSender(OSUtil::GetCurrentBlock(), 6);
            buildDefaultRackDefinitions();
        });
    }

    // The tag data of a rack of that part number at the position, or of the position without a rack
    // for an empty part number.
    static ContainerTagDataBlock RackTag(int32_t HWPI, const std::string& partNumber)
    {
        ContainerTagDataBlock block(HWPI);
        if (partNumber.empty())
        {
            block.setPresent(false);
            return block;
        }
        block.setPN(partNumber);
        block.setSN("S" + std::to_string(HWPI));
        return block;
    }
    // The payload job of the tag data; its reply.
    static int32_t Place(const ContainerTagDataBlock& tag)
    {
        return ExecuteAndTakeBack(new BedConfigMgrAct_ConfigPhysPayLoad(tag));
    }
    static int32_t Place(int32_t HWPI, const std::string& partNumber) { return Place(RackTag(HWPI, partNumber)); }
    static int32_t Clear(int32_t HWPI) { return Place(HWPI, ""); }

    StoreCell cell{
        {DeviceRobotCalibration::getInstance(), DeviceBedConfigMgr::getInstance(), DeviceAutoCalib::getInstance()}};
};
