#pragma once

#include "CanSlaveSimulatorBase.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class SimulatedSlaveADC;

// The electronics of the interface box in place of its firmware: the general-purpose lines that loop
// back from the outputs to the inputs, with their edge notifications and the supply outputs (group 128),
// the analog-input stream (129), the analog output's clock divider and its level reports (130), the fan
// status (132) and the diagnostic converter (6). Numbers are big-endian. A message of the wrong length
// or of an unknown command comes over the bus: it is traced and dropped.
//
// The debug-shell commands "YevSimulatorFanStatus", "YevSimulatorSendAnalogOut" and
// "YevSimulatorSendOvercurrent" address the simulator made last while it exists; they write single
// atomic request fields that the next tick reads.
//
// Made by the box's main in INIT phase 2 and handed to the block's CanSlaveSimulator, on whose thread
// alone handleMessage and tick run.
class YevSimulator : public CanSlaveSimulatorBase
{
public:
    static constexpr uint8_t GROUP_LINES = 128;
    static constexpr uint8_t GROUP_ANALOG_IN = 129;
    static constexpr uint8_t GROUP_ANALOG_OUT = 130;
    static constexpr uint8_t GROUP_FAN = 132;
    // The samples a stream message holds at most.
    static constexpr uint8_t MAX_SAMPLES = 50;
    static constexpr uint32_t BURST_REPORTS = 1000;
    static constexpr uint32_t FAN_STATUS_MS = 1000;
    static constexpr uint8_t PIN_COUNT = 20;

    YevSimulator();
    ~YevSimulator() override;

    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override;
    void tick() override;

    // The shell commands' requests to the current simulator; false when no simulator exists.
    static bool requestFanStatus(uint8_t running, uint16_t speed, uint8_t fanError, uint8_t temperatureError);
    static bool requestAnalogOutBurst(int32_t divider);
    // voltage 5 or 24; any other voltage changes nothing.
    static bool requestOvercurrent(uint32_t voltage, uint16_t parameter);

    // Whether a fan status is due at nowMs after the last at lastMs: a second or more between them, as an
    // unsigned difference that stays right across the 24.9 days of a signed clock and its 32-bit wrap.
    static bool fanStatusDue(uint32_t nowMs, uint32_t lastMs) { return nowMs - lastMs >= FAN_STATUS_MS; }

private:
    void lineMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void setLevel(uint8_t pin, uint8_t level);
    void analogInMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void analogOutMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void fanMessage(uint8_t command, const uint8_t* data, uint8_t length);
    void sendFanStatus();
    void sendStream();
    void sendBurst(int32_t request);
    void sendLineState(uint8_t pin);

    std::unique_ptr<SimulatedSlaveADC> adc;
    std::atomic<int32_t> burstRequest{0};
    std::atomic<uint8_t> fanRunning{0};
    std::atomic<uint8_t> fanError{0};
    std::atomic<uint16_t> fanSpeed{0};
    std::atomic<uint8_t> temperatureError{0};
    std::atomic<bool> overcurrent5V{false};
    std::atomic<bool> overcurrent24V{false};
    std::atomic<uint16_t> overcurrentParameter{0};
    uint8_t samplesPerMessage = 0;
    uint8_t streamAccumulator = 0;
    int32_t nextSample = 0;
    int16_t divider = 0;
    // Entries 0 to 7 the general-purpose lines (an output and its input share one), 8 to 11 the external
    // contacts.
    std::array<int32_t, 12> lineStates = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    std::array<bool, 8> notifications = {};
    uint32_t lastFanStatusMs = 0;
    // The level of the analog output's reports; it goes on from one burst to the next.
    double level = 100.0;
};
