#pragma once

#include "BubbleSimParams.h"

#include <vector>

// The simulated trace of one head: a piecewise-linear level over the pump volume from the trace's start
// volume on, ending in a segment of 1e9 microlitres back to the base level. The search for the segment
// only moves forward, so a volume that goes back below the current segment ends the trace.
class SimTrace
{
public:
    struct Segment
    {
        double x0;
        double x1;
        double y0;
        double y1;
        double slope;
    };

    void build(const SimChannelParams& params, double startVolume, double baseLevel, const std::vector<SimPoint>& points);
    void evaluate(double pumpVolume);

    const SimChannelParams& getParams() const { return params; }
    const std::vector<Segment>& getSegments() const { return segments; }
    double getVirtualVolume() const { return VolumePosition_Virtual_ul; }
    bool isBefore() const { return before; }
    bool isInside() const { return inside; }
    double getOutput() const { return output; }

private:
    SimChannelParams params;
    std::vector<Segment> segments;
    double startVolume = 0;
    double VolumePosition_Virtual_ul = 0;
    size_t segmentIndex = 0;
    bool before = true;
    bool inside = false;
    double output = 0;
};
