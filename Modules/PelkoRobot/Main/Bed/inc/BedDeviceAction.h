#pragma once

#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <string>

class BedDevice;

// An action of a bed device that runs no jobs yet: it goes to its device, which finishes it with
// RE_ABORTED. Each family counts its own numbers. Made by a sender on any thread, then used by one
// process at a time: the sender, the device, the sender again.
class BedDeviceAction : public OpSeqActionGeneric
{
public:
    ~BedDeviceAction() override;

    // Goes to the process that hosts the device.
    void execute() override;
    // ", JobID=<number>".
    std::string printParams(const std::string& indent) override;

    int32_t getActionId() const { return actionId; }

protected:
    explicit BedDeviceAction(int32_t actionId);

    virtual BedDevice& device() const = 0;

private:
    int32_t actionId;
};
