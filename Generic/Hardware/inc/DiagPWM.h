#pragma once

#include "AppTInt.h"
#include "DiagPWMUnit.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

class TotabSignal;

// The diagnostic PWM channels, the process "DiagPWM" (one per program, built by the static main): at
// every tick it samples every channel of every capture unit into a duty value and a second ratio and
// keeps one-second moving averages of both; the reads convert them to temperatures. Units are
// registered until INIT phase 4, when the interrupt handlers on unit 7 are installed.
//
// Its tick and handlers run on its own thread, the interrupt handler on the requesting one; any process
// calls the reads (a value of this tick or the one before).
class DiagPWM : public AppTInt
{
public:
    static constexpr int32_t TOKEN_PWM = 10300;
    static constexpr uint32_t CONTROL_ADDRESS = 0x4000007C;
    static constexpr uint8_t INTERRUPT_SOURCE = 3;
    static constexpr int32_t INTERRUPT_UNIT = 7;

    // "DiagPWM: 2nd instance" while another exists (this one then samples nothing).
    DiagPWM(uint8_t channelCount, uint32_t dataAddress, unsigned tickMs);
    ~DiagPWM() override;

    // "DiagPWM: Too late for unit registration" after INIT phase 4.
    void registerUnit(uint8_t count, uint32_t controlAddress, uint32_t dataAddress, uint8_t interruptSource);
    // Registers "~PWM?" with the parser of the calling block; false when none takes it.
    static bool registerCommands();

    // The channel reads of the program's instance; a channel that no unit covers panics "channel not
    // found" (0).
    static uint16_t getDutyRaw(uint8_t channel);
    static double getTemperature(uint8_t channel);
    static int getTemperatureMilli(uint8_t channel);
    static int getLastTemperatureMilli(uint8_t channel);
    static double getRatioTemperature(uint8_t channel);
    // The linear conversion of a duty (65536 = 1) in millionths of a degree.
    static int64_t linearMicroDegrees(int64_t duty);

    void tick() override;
    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    // INIT phase 4 and DEINIT phase 3: the interrupt handlers of the units.
    void closeRegistration();
    void removeHandlers();

private:
    // The unit of the program's instance that covers channel, with the channel's local index.
    static const DiagPWMUnit* unitOf(uint8_t channel, uint8_t& index);
    static int handleInterrupt();
    void handleCommand(TotabSignal* command);

    bool owner = false;
    uint16_t averageLength;
    std::atomic<uint8_t> channelCount{0};
    bool registrationOpen = true;
    std::map<uint8_t, std::unique_ptr<DiagPWMUnit>> units;
};
