#pragma once

#include <cstdint>

class EventSignal;

// The supply of a device that hangs on the 24 V output of a connector: it polls the supply bit of the
// core's FPGA, reports a lost supply as error 11121 and makes the host not ready ("DQN vout") until the
// supply is back, and switches the supply bit on again when errors are cleared.
//
// Used on the thread of the host process that owns it.
class DQNVoutMonitor
{
public:
    static constexpr uint32_t SUPPLY_REGISTER = 0x40020040;
    static constexpr uint32_t SUPPLY_BIT = 0x4;
    static constexpr int32_t ERROR_SUPPLY = 11121;
    static constexpr int32_t TRIGGER_LOST = 438;
    static constexpr int32_t TRIGGER_BACK = 439;
    static constexpr int32_t EVENT_ERRORS_CLEARED = 83;

    virtual ~DQNVoutMonitor() = default;

    // Registers the filter, the not-ready condition and the rules with the event controller of pid
    // controller; the internal event of "CLER" goes to the calling process.
    void registerRules(int32_t controller);
    // Every 200 ms.
    void poll();
    // Every event signal of the host.
    void onEvent(const EventSignal& event);

private:
    bool supplyOn = true;
};
