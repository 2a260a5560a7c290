#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"
#include "LeakSensor.h"
#include "LibraryForm.h"

class DQNClientInfoSig;
class IntervalTimer;
class TotabSignal;

// The process "LeakSensorProcess" of a core: the owner of up to eight leak sensors in slots 0 to 7. It
// polls them every 100 ms from INIT phase 6 and reports a change of a slot's leak result as trigger 99 +
// slot (leak) or 148 + slot (no more), registers the leak state machine "LeakSensorSTM" + slot and its
// rules for every slot, keeps a disabled flag per slot and a permanently-disabled flag per slot in the
// non-volatile item "LeakPermanent", and answers the leak commands.
//
// The creator registers its sensors before INIT phase 2 on its own thread; everything else runs on the
// process's thread.
class LeakSensorProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t SLOT_COUNT = 8;
    static constexpr uint32_t POLL_MS = 100;

    // The first of the 13 tokens (the eighth, "ACT:GLEAK?", is the event controller's); the fraction collector's library answers under its own.
    static constexpr int32_t TOKEN_FIRST = LIBRARY_FORM ? 48900 : 11400;
    static constexpr int32_t TOKEN_DISABLE = TOKEN_FIRST;
    static constexpr int32_t TOKEN_PERMANENT = TOKEN_FIRST + 1;
    static constexpr int32_t TOKEN_DISABLE_QUERY = TOKEN_FIRST + 2;
    static constexpr int32_t TOKEN_PERMANENT_QUERY = TOKEN_FIRST + 3;
    static constexpr int32_t TOKEN_SENSORS_QUERY = TOKEN_FIRST + 9;
    static constexpr int32_t TOKEN_SIMULATE_LEAK = TOKEN_FIRST + 11;

    static constexpr int32_t TRIGGER_LEAK = 99;
    static constexpr int32_t TRIGGER_NO_LEAK = 148;
    static constexpr int32_t TRIGGER_DISABLE_ON = 116;
    static constexpr int32_t TRIGGER_DISABLE_OFF = 124;
    static constexpr int32_t TRIGGER_PERMANENT_ON = 132;
    static constexpr int32_t TRIGGER_PERMANENT_OFF = 140;

    LeakSensorProcess();
    ~LeakSensorProcess() override;

    // Takes the sensor into the lowest free slot ("Too many leak sensors!" and deletes it when none is).
    void registerSensor(LeakSensor* sensor);
    // Takes the sensor into the slot ("Invalid hardware id!" and deletes it for a slot above 7 or taken).
    void registerSensorAt(uint32_t slot, LeakSensor* sensor);
    // Starts the process on the first call only.
    void Start() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    uint8_t getDisabledMask() const { return disabledMask; }
    uint8_t getPermanentMask() const { return permanentMask; }

private:
    void registerWithEventController(int32_t controller);
    void announceToRemoteInterface(const InitSignal& signal);
    // A leak-extension board reported by the remote interface brings its four sensors to slots 4 to 7.
    void takeClientInfo(const DQNClientInfoSig& info);
    void poll();
    void handleCommand(TotabSignal* signal);
    void writePermanentMask();

    std::unique_ptr<LeakSensor> sensors[SLOT_COUNT];
    uint8_t disabledMask = 0;
    uint8_t permanentMask = 0;
    int32_t nvramHandle = 0;
    IntervalTimer* pollTimer = nullptr;
    bool started = false;
};
