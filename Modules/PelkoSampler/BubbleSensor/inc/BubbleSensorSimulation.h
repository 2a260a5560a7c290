#pragma once

#include "BubbleSimParams.h"
#include "SimTrace.h"

#include <atomic>
#include <cstdint>

// Makes the two heads' intensities on the PC: while running, each head's trace follows the volume the
// pump has moved since the start (through the pump's current volume model), as counts with noise. The
// noise has its own 15-bit generator, so that it is the same on every C library and seedable for tests.
// Used on the pumps device's thread; the acquisition tick reads the state.
class BubbleSensorSimulation
{
public:
    static constexpr int IDLE = 0;
    static constexpr int RUNNING = 1;
    static constexpr int STOP_REQUESTED = 2;

    BubbleSensorSimulation();

    // Refused (false, nothing changed) while running; a requested stop counts as done.
    bool SetSimParams(const BubbleSimParams& params);
    void Start();
    void Stop();
    // The intensities of one sample; state is the simulation's state when the sample was taken.
    void GetSimulationData(int state, int32_t counts, int32_t& needle, int32_t& valve);

    int getState() const { return state.load(); }
    const BubbleSimParams& getParams() const { return params; }
    const SimTrace& getNeedleTrace() const { return needleTrace; }
    const SimTrace& getValveTrace() const { return valveTrace; }
    void seedNoise(uint32_t seed) { noiseState = seed; }

private:
    // About standard normal in [-6, 6]: the sum of 12 values in [0, 1] minus 6.
    double simulationNoise();
    int32_t intensity(const SimTrace& trace);

    BubbleSimParams params;
    std::atomic<int> state{IDLE};
    double pumpVolume = 0;
    SimTrace needleTrace;
    SimTrace valveTrace;
    uint32_t noiseState = 1;
};
