#pragma once

#include "OneWireDriver.h"

#include <map>

class IntervalTimer;

// The process "DS1820": reads DS1820 and DS18B20 temperature sensors on the 1-Wire lines (channels)
// added before its start. For each channel it builds a conversion program (reset, skip ROM, convert)
// and a read program (poll for the conversion's end, reset, skip ROM, read the 9-byte scratchpad and
// evaluate it); a run executes all conversions, then all reads, and leaves each channel's temperature
// (-2730 when it could not be read) and state. In this system the query answers a simulated value and
// nothing starts a run; the periodic 1000 ms timer's expiries are dropped.
//
// The owner kills the process (OSUtil::KillProcess) and then destroys it (destroy), never the static
// destruction. addChannel and enableChannel come before the process's INIT phase 4, configure before
// its start; the rest runs on the process.
class TempSensDS1820 : public OneWireDriver
{
public:
    static constexpr double INVALID_TEMPERATURE = -2730;
    static constexpr uint32_t TIMER_MS = 1000;

    TempSensDS1820();
    ~TempSensDS1820() override;

    // The program's sensor process, made on first use.
    static TempSensDS1820& instance();
    // Deletes the process of instance(), once its owner has killed it.
    static void destroy();

    // Adds the channel's steps to both programs (built at INIT phase 4).
    void addChannel(uint16_t channel, bool isDs18b20);
    // Switches the channel's DS18B20 (the sensors of the sampler's bubble-sensor heads) on or off: its steps
    // join both programs once, or leave them; before INIT phase 4.
    void enableChannel(uint16_t channel, bool on);
    // The simulated temperature, whatever the channel.
    double getTemperature(uint16_t channel) const;

    // Phase 4 builds the program and starts the timer; DEINIT phase 3 stops it.
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The channel's temperature and state after a run; INVALID_TEMPERATURE and 0 for a channel not reached.
    double channelTemperature(uint16_t channel) const;
    int32_t channelState(uint16_t channel) const;

    // The 1-Wire CRC-8 (x^8 + x^5 + x^4 + 1, start value 0) of count bytes.
    static uint8_t Crc8(const uint8_t* bytes, size_t count);

protected:
    void stepHandler(int32_t result) override;

private:
    // The sensor's part of the current step's result.
    void evaluate(int32_t result);
    void evaluateScratchpad(uint16_t channel, bool isDs18b20);

    std::map<uint16_t, double> temperatures;
    std::map<uint16_t, int32_t> states;
    std::vector<Step> conversionProgram;
    std::vector<Step> readProgram;
    IntervalTimer* timer = nullptr;
};
