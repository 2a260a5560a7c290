#pragma once

#include <cstdint>
#include <deque>
#include <set>

class SyncSignal;

// One output line of the connector: it keeps the level commanded for it, writes a change to its
// hardware, runs pulses, whose commands complete when the hardware reports the pulse finished, yields
// to remote clients that drive it, and restores its commanded level after runs and analyses. Pin
// numbers 8 to 15 are the outputs GPO0 to GPO7, 16 to 19 the external contacts EC0 to EC3.
class GpioOutputPin
{
public:
    static constexpr int32_t FIRST_CONTACT = 16;

    explicit GpioOutputPin(int32_t pin);
    virtual ~GpioOutputPin();
    GpioOutputPin(const GpioOutputPin&) = delete;
    GpioOutputPin& operator=(const GpioOutputPin&) = delete;

    int32_t number() const { return pin; }
    // Stores the commanded level; a level that differs from the output level is written unless a remote
    // client drives the line.
    void setLevel(bool level);
    // The pulse level while pulsing, else the output level.
    bool currentLevel() const { return pulsing ? pulseLevel : outputLevel; }
    // Starts a pulse of the level; completion (may be null) is sent when it has finished, at once while a
    // remote client drives the line, which then does not pulse.
    void pulse(bool level, uint32_t durationMs, SyncSignal* completion);
    // count finished pulses, 0 for all: their completions are sent, oldest first.
    virtual void pulseDone(uint32_t count);

    // A remote client drives the line to level, written even when unchanged.
    void remoteSet(uint16_t socket, bool level);
    // The client stops driving; the last one gone gives the line back its commanded level.
    void remoteRelease(uint16_t socket);
    bool isOverridden() const { return !overrides.empty(); }

    void setMethod(bool on) { method = on; }
    void saveForAnalysis() { analysisLevel = commandedLevel; }
    void saveForRun() { runLevel = commandedLevel; }
    // With the method flag set, the level saved at the start is commanded again.
    void restoreAfterAnalysis();
    void restoreAfterRun();

protected:
    virtual void setHardwareLevel(bool level) = 0;
    virtual void startHardwarePulse(bool level, uint32_t durationMs) = 0;

private:
    void writeLevel(bool level);

    int32_t pin;
    std::set<uint16_t> overrides;
    bool method = true;
    bool analysisLevel = true;
    bool runLevel = true;
    bool commandedLevel = true;
    bool outputLevel;
    bool pulseLevel = true;
    bool pulsing = false;
    std::deque<SyncSignal*> completions;
};
