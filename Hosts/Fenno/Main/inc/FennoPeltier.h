#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"

namespace Fenno
{
class AntiWindupPID;
}

// The process of one Peltier stage of the column thermostat, "FennoPeltierLeft" or "FennoPeltierRight":
// it drives its zone to the setpoint with a temperature controller ("LTMP" / "RTMP", output the current
// in A) cascaded with a current controller ("LCUR" / "RCUR", output the duty in %). The left stage
// registers the block's "~PID" and "~PID?" commands. In this form the stage takes its part in the phased
// start and stop and frees every other signal it receives.
//
// Made and started by the host's main, which ends and deletes it; the controllers live as long as it.
class FennoPeltier : public AppProcess
{
public:
    enum class Side
    {
        LEFT,
        RIGHT
    };
    static constexpr uint8_t PRIORITY = 17;
    static constexpr uint32_t STACK_SIZE = 8000;

    explicit FennoPeltier(Side side);
    ~FennoPeltier() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

private:
    Side side;
    std::unique_ptr<Fenno::AntiWindupPID> temperatureController;
    std::unique_ptr<Fenno::AntiWindupPID> currentController;
};
