#pragma once

#include "EventLine.h"
#include "RunningHost.h"

#include <string>

// Drawer 1 of the robot's bed, simulated from outside on the robot core's input unit: once the program's
// drawers 2 and 3 are in, the simulation is switched on again (drawer 1's racks are simulated only then),
// the front rack gets a tag and the drawer is pushed in. True once the event unit has shown the rack's tag
// code (EV 29701, drawer 1 × 100 + container 1).
inline bool PushDrawerOneWithATaggedRack(HostController& controller, ChildProcess& program, uint16_t input,
                                         uint16_t events)
{
    const std::string drawers = "RA 00000 ACT:BED:DRAWERS 0,0,1,0,1,0";
    if (AskUntil(controller, program, input, "ACT:BED:DRAWERS?", drawers) != drawers)
        return false;
    controller.ExpectAnswers(input, {
                                        {"~BED:SIM 1", "RA 00000 ~BED:SIM 1"},
                                        {"~BED:SIM:CONTAINER:TAG 1,1,'P5120-60058','X1',''",
                                         "RA 00000 ~BED:SIM:CONTAINER:TAG 1,1,\"P5120-60058\",\"X1\",\"\""},
                                        {"~BED:SIM:DRAWER 1,1,1,0", "RA 00000 ~BED:SIM:DRAWER 1,1,1,0"},
                                    });
    return NextEvent(controller, events, "^EV 29701, [0-9]+, 101$");
}
