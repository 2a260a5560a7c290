/*
 * Describes the virtual rack to BuiltInRack by its functional positions; the two that share 0xF0
 * are told apart by their third value.
 */
#include "VirtualPosRack.h"

#include "ODFObject_PelkoFunctionalRack.h"
#include "RegistryEntries.h"

VirtualPosRack::VirtualPosRack()
    : BuiltInRack("BedConfig_VirtualPosRack", ODFObject_PelkoFunctionalRack::classId(), "P5120-HomePos", -1,
                  &RegistryEntries::Robot_BedConfig_VirtualPosRack,
                  {{"Home", 0x01, -1},
                   {"NeedleMaintenance_Right", 0xF0, 0x01},
                   {"FCValveMaintenance_Left", 0xF0, 0x02},
                   {"RobotPark", 0xE0, -1}})
{
}
