#pragma once

#include "BedDevice.h"

class ListSignal;
class TagActivationCmdSig;

// The bed control: the drawers, containers and their tags; lockable, the robot's locked actions lock it.
// The one instance is made on first use; it runs on the thread of its host.
class DeviceBedControl : public BedDevice
{
public:
    // The bed's listings, served by the host process.
    static constexpr const char* LISTINGS[] = {"BED:DRAWER",     "BED:CONTAINER", "BED_LOCATIONS",
                                               "BED_LOCATIONS2", "BED_UNITS",     "BED_CALIBSTATE"};

    static DeviceBedControl* instance();

    // True when it took the command: it owns no tag yet, so never.
    bool handleTagActivationCmdSig(TagActivationCmdSig* signal);
    // The bed's listings go back without lines: the device has no bed to list yet.
    bool handleListSignal(ListSignal* signal) override;

private:
    DeviceBedControl();
};
