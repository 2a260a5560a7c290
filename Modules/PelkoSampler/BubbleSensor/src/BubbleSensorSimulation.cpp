/*
 * Produces artificial readings for the needle and valve channels while the pump moves: Start()
 * lays out one signal curve per channel over pumped volume, and GetSimulationData() turns the
 * motor position into a volume, reads both curves and adds noise. The atomic state steers the run:
 * Start() sets RUNNING, Stop() only asks for the end, and the sample that sees the request, or the
 * end of both curves, returns it to IDLE. SetSimParams() must supply a motor link before Start().
 */
#include "BubbleSensorSimulation.h"

#include "BubbleSensorTrace.h"
#include "MotorLink.h"
#include "Trace.h"
#include "VolumeModelState.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double NOISE_MAX = 32767.0;
}  // namespace

BubbleSensorSimulation::BubbleSensorSimulation()
{
    // Without points a trace is one flat segment, so both channels have a defined output before
    // the first Start().
    needleTrace.build(params.CSPN, 0, 0, {});
    valveTrace.build(params.CSPV, 0, 0, {});
}

bool BubbleSensorSimulation::SetSimParams(const BubbleSimParams& newParams)
{
    TRACE_STREAM(bubbleSensorSimulationTrace(), 1, "BubbleSensorSimulation::SetSimParams():");
    // A stop that the next sample has not yet seen counts as done: a new move right after the last one
    // would otherwise run without its simulation.
    if (state.load() == RUNNING)
        return false;
    params = newParams;
    pumpVolume = 0;
    needleTrace.build(params.CSPN, 0, params.VSS, {});
    valveTrace.build(params.CSPV, 0, params.VSS, {});
    TRACE_STREAM(bubbleSensorSimulationTrace(), 1, " " << params.describeSimParams());
    return true;
}

void BubbleSensorSimulation::Start()
{
    TRACE_STREAM(bubbleSensorSimulationTrace(), 1, "BubbleSensorSimulation::Start():");
    if (state.load() == RUNNING || params.motorLink == nullptr)
    {
        TRACE_STREAM(bubbleSensorSimulationTrace(), 1, " ERROR, already active!");
        return;
    }
    SimTrace& first = params.needleFirst ? needleTrace : valveTrace;
    SimTrace& second = params.needleFirst ? valveTrace : needleTrace;
    const SimChannelParams& firstParams = params.needleFirst ? params.CSPN : params.CSPV;
    const SimChannelParams& secondParams = params.needleFirst ? params.CSPV : params.CSPN;
    first.build(firstParams, 0, params.VSS, params.P1);
    // The second sensor sees the liquid later: with a distance of 1100 its curve begins when the
    // pumped volume reaches 1100. Its own points P2 count only in mode 1.
    second.build(secondParams, params.sensorVolumeDistance, params.VSS, params.mode == 1 ? params.P2 : params.P1);
    pumpVolume = 0;
    // Set last, so that a sample that reads RUNNING finds both curves built and the volume at
    // zero.
    state.store(RUNNING);
    TRACE_STREAM(bubbleSensorSimulationTrace(), 1, " Ok, started.");
}

void BubbleSensorSimulation::Stop()
{
    TRACE_STREAM(bubbleSensorSimulationTrace(), 1, "BubbleSensorSimulation::Stop():");
    if (state.load() == RUNNING)
    {
        state.store(STOP_REQUESTED);
        TRACE_STREAM(bubbleSensorSimulationTrace(), 1, " Ok, stopped.");
    }
    else
    {
        TRACE_STREAM(bubbleSensorSimulationTrace(), 1, " ERROR, already inactive!");
    }
}

void BubbleSensorSimulation::GetSimulationData(int sampleState, int32_t counts, int32_t& needle, int32_t& valve)
{
    if (sampleState == RUNNING && params.motorLink != nullptr && params.motorLink->getState() != nullptr)
    {
        // The absolute value moves the curves forward whichever sign the model gives the volume.
        pumpVolume = std::fabs(params.motorLink->getState()->volumeAt(counts));
        needleTrace.evaluate(pumpVolume);
        valveTrace.evaluate(pumpVolume);
        // Neither before nor inside means past the end. build() closes each curve with a segment
        // 1e9 long, so in practice a run ends through Stop().
        if (!needleTrace.isBefore() && !needleTrace.isInside() && !valveTrace.isBefore() && !valveTrace.isInside())
        {
            TRACE_STREAM(bubbleSensorSimulationTrace(), 1,
                         "BubbleSensorSimulation::GetSimulationData(): simulation traces finished at:");
            TRACE_STREAM(bubbleSensorSimulationTrace(), 1,
                         " (sensor needle) VolumePosition_Virtual_ul=" << needleTrace.getVirtualVolume());
            TRACE_STREAM(bubbleSensorSimulationTrace(), 1,
                         " (sensor valve)  VolumePosition_Virtual_ul=" << valveTrace.getVirtualVolume());
            state.store(IDLE);
        }
    }
    else if (sampleState == STOP_REQUESTED)
    {
        // Only the stop it saw: a sample taken before a new start leaves the new run going.
        int requested = STOP_REQUESTED;
        (void)state.compare_exchange_strong(requested, IDLE);
    }
    // Done in every state: outside a run the curves hold their last output and only the noise
    // varies.
    needle = intensity(needleTrace);
    valve = intensity(valveTrace);
}

int32_t BubbleSensorSimulation::intensity(const SimTrace& trace)
{
    // Adding 0.5 before floor rounds to the nearest count: 1004.7 becomes 1005. The clamp keeps
    // the result in the 16-bit range.
    const double counts = std::floor(simulationNoise() * trace.getParams().N + trace.getOutput() + 0.5);
    return static_cast<int32_t>(std::clamp(counts, 0.0, 65535.0));
}

double BubbleSensorSimulation::simulationNoise()
{
    double sum = 0;
    for (int i = 0; i < 12; ++i)
    {
        noiseState = noiseState * 1103515245u + 12345u;
        sum += static_cast<double>((noiseState >> 16) & 0x7FFF) / NOISE_MAX;
    }
    // Twelve uniform values from 0 to 1 have mean 6 and variance 1, so the result is roughly a
    // standard normal value within -6 to 6, which N then scales.
    return sum - 6;
}
