#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DeInitSignal;
class GpioOutputPin;
class InitSignal;
class TotabSignal;

// The GPIO lines of the connector: it registers the output parameters "GPO0" to "GPO7", keeps one pin
// object per output line and answers their settings and actual-level queries.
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

private:
    std::string ownerName;
    std::array<std::unique_ptr<GpioOutputPin>, OUTPUT_COUNT> outputs;
};
