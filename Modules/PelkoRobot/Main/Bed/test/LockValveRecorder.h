#pragma once

#include "EntryLog.h"
#include "SolenoidValveNotAborting.h"

#include <cstdint>
#include <string>
#include <vector>

// The valve block of the drawer locks without its driver: every valve present, none in error, and each
// switch recorded as "<valve> open" or "<valve> close". The valve device's thread switches; any thread
// reads.
class LockValveRecorder : public SolenoidValveNotAborting
{
public:
    LockValveRecorder() : SolenoidValveNotAborting(3, 0, 20, 825) {}

    void setValve(uint8_t valve, int32_t mode) override
    {
        switches.Add(std::to_string(valve) + (mode == MODE_OPEN ? " open" : mode == MODE_CLOSE ? " close" : " other"));
    }
    uint32_t getNoOfValvesActive() override { return 0; }
    bool isError() override { return false; }
    void clearError() override {}
    bool isPresent(uint8_t) override { return true; }

    std::vector<std::string> Switches() { return switches.Entries(); }

private:
    EntryLog switches;
};
