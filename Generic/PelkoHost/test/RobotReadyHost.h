#pragma once

#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"

#include <cstdint>

// The program started in a root folder with its start-up ended and its robot ready: a controller with an
// IN and a LI unit on the robot's module core (the first), where the start-up is ended ("~TRIG 4") and
// the robot's initialisations of the start are waited for. Ready() says whether all of it went. Used on
// the caller's thread.
class RobotReadyHost
{
public:
    static constexpr unsigned ADDRESS = 241;

    explicit RobotReadyHost(const TestFolder& root, unsigned last = ADDRESS)
        : host(root, last), controller(host), listings(controller)
    {
        ready = host.Ready() && listings.Opened() && EndTheStartUpWithTheRobotReady(controller, listings.Input());
    }
    RobotReadyHost(const RobotReadyHost&) = delete;
    RobotReadyHost& operator=(const RobotReadyHost&) = delete;

    bool Ready() const { return ready; }
    // The IN unit on the robot's core.
    uint16_t Input() const { return listings.Input(); }

    RunningHost host;
    HostController controller;
    Listings listings;

private:
    bool ready = false;
};
