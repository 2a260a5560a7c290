#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DeInitSignal;
class GPIOInterruptSignal;
class GpioOutputPin;
class InitSignal;
class TotabSignal;

// The GPIO lines of the connector: it registers the output parameters "GPO0" to "GPO7" and their pulse
// commands, keeps one pin object per output line, answers their settings and actual-level queries, and
// runs the interrupt routine that reports finished pulses to the connector process.
class GPIOHandler
{
public:
    static constexpr int32_t OUTPUT_COUNT = 8;

    GPIOHandler();
    virtual ~GPIOHandler();

    virtual void init(InitSignal& signal, const std::string& owner);
    virtual void deinit(DeInitSignal& signal);
    // False: the command is none of this object's.
    bool handleTotabSignal(TotabSignal& command);
    void handleInterruptSignal(const GPIOInterruptSignal& signal);

private:
    static int interruptRoutine();

    std::string ownerName;
    bool interruptInstalled = false;
    std::array<std::unique_ptr<GpioOutputPin>, OUTPUT_COUNT> outputs;
};
