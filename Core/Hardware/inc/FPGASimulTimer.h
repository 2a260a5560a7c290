#pragma once

#include "AppTInt.h"

class FPGASimulDriver;

// The process "FPGASimulTimer" (priority 1, outside the abort group): every 4 ms one simulation step of
// the simulated FPGA it was made for.
class FPGASimulTimer final : public AppTInt
{
public:
    explicit FPGASimulTimer(FPGASimulDriver& fpga);

    void tick() override;

private:
    FPGASimulDriver& fpga;
};
