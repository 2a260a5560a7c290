/*
 * Describes the wash port to BuiltInRack by three functional positions, each with a code of its
 * own.
 */
#include "WashPortRack.h"

#include "ODFObject_PelkoWashPort.h"
#include "RegistryEntries.h"

WashPortRack::WashPortRack()
    : BuiltInRack("BedConfig_WashPortRack", ODFObject_PelkoWashPort::classId(), "P5120-60415", 0,
                  &RegistryEntries::Robot_BedConfig_WashPortRack,
                  {{"Waste", 0x02, -1}, {"Needle-Wash", 0x03, -1}, {"Draw", 0x04, -1}})
{
}
