#pragma once

#include "RunningHost.h"
#include "TestFolder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One program of a cluster on a hub of the test's own: its serial number, the bus id ("TYPE:SERIAL") of
// the core of its own that takes part, its root folder, and a controller on that core's IN unit, opened
// once the program runs. Used on the test's thread.
struct ClusterMember
{
    ClusterMember(const std::string& coreType, const std::string& serialNumber, const std::string& folder,
                  unsigned address, const std::vector<std::string>& more)
        : serial(serialNumber), id(coreType + ":" + serialNumber), core(coreType), root(folder),
          host(root, address, more, serialNumber)
    {
    }
    ClusterMember(const ClusterMember&) = delete;
    ClusterMember& operator=(const ClusterMember&) = delete;

    // Opens the controller's IN unit on the core, asking again while the command protocol does not know
    // the core yet.
    void OpenUnit()
    {
        controller = std::make_unique<HostController>(host);
        unit = controller->OpenOnceKnown(core, "IN");
    }
    bool Opened() const { return controller != nullptr && unit != HostController::REFUSED; }
    std::string Ask(const std::string& line) { return controller->Ask(unit, line); }

    std::string serial;
    std::string id;
    std::string core;
    TestFolder root;
    RunningHost host;
    std::unique_ptr<HostController> controller;
    uint16_t unit = HostController::REFUSED;
};
