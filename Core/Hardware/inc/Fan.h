#pragma once

#include <cstdint>

// One fan of a core: its duty cycle in percent, its last speed reading and the stall detection that
// turns six consecutive low readings into the fan's stall trigger and the next good one into its
// recovery trigger. The kinds differ in how they reach the fan: FpgaFan, CanSlaveFan.
//
// Used on the fan handler's thread; other threads only read speed, duty and detection (single values).
class Fan
{
public:
    static constexpr int32_t COUNT = 5;
    // A reading below it counts as a stalled fan.
    static constexpr uint16_t RUNNING_SPEED = 5;
    // Low readings tolerated before a stall is reported.
    static constexpr uint8_t TOLERATED_LOW_READINGS = 5;

    virtual ~Fan();
    Fan(const Fan&) = delete;
    Fan& operator=(const Fan&) = delete;

    // Reads or requests the speed and runs the stall detection on it.
    virtual void poll() = 0;
    virtual void setDuty(uint8_t percent) = 0;

    // A change clears a reported stall and the low count without a trigger.
    void setErrorDetection(bool on);
    uint16_t getSpeed() const { return speed; }
    uint8_t getDuty() const { return duty; }
    bool getErrorDetection() const { return errorDetection; }
    uint8_t getIndex() const { return index; }

    // The 16-bit PWM value of a duty in percent.
    static uint16_t pwmValue(uint8_t percent);

protected:
    // A fan of number index (0..4), with the triggers of its row.
    Fan(uint8_t index, bool errorDetection);

    // Stores the reading and, with the detection on, judges it.
    void takeSpeed(uint16_t reading);
    void storeDuty(uint8_t percent) { duty = percent; }
    // Stores a reading that the fan judges in its own way.
    void storeSpeed(uint16_t reading) { speed = reading; }
    int32_t getStallTrigger() const { return stallTrigger; }
    int32_t getRecoveryTrigger() const { return recoveryTrigger; }
    // Where the fan's triggers go.
    virtual void sendTrigger(int32_t trigger) = 0;

private:
    uint16_t speed = 0;
    uint8_t duty = 100;
    bool errorActive = false;
    bool errorDetection;
    uint8_t lowCount = 0;
    uint8_t index;
    int32_t stallTrigger;
    int32_t recoveryTrigger;
};
