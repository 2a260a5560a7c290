#pragma once

#include <cstdint>

// The robot's instrument commands as the parser knows them: the named ranges of drawers and
// containers, the robot, bed simulation, service and hardware lists (all for "PelkoRobot" but the two
// service commands that the event controller answers), the bed list and the bed's listings. Called in
// INIT phase 2 on the registering module's thread.
namespace RobotSyntax
{
// The ranges, then the robot, bed simulation, service and hardware lists.
void registerRobotSyntax();
}  // namespace RobotSyntax

// The named ranges of drawers and containers that the bed list uses; the robot module and the sampler
// module register them.
void registerBedRanges();
// The bed list; the robot module and the sampler module register it.
void registerBedSyntax();
// The six listings of the bed, served by the process that hosts the bed control.
void registerBedListings();
