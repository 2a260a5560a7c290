/*
 * Models a channel's signal as straight segments over pumped volume: build() joins the points end
 * to end and evaluate() interpolates, then applies gain and offset. The segment search only moves
 * forward, so volumes must not decrease until the next build().
 */
#include "SimTrace.h"

#include <algorithm>

namespace
{
constexpr double MIN_VOLUME_STEP = 0.001;
constexpr double LAST_SEGMENT_VOLUME = 1000000000.0;
}  // namespace

void SimTrace::build(const SimChannelParams& newParams, double start, double baseLevel, const std::vector<SimPoint>& points)
{
    params = newParams;
    segments.clear();
    double x = 0;
    double y = baseLevel;
    for (const SimPoint& point : points)
    {
        // The minimum step keeps each segment longer than zero, as the slope divides by its
        // length.
        const double next = x + std::max(point.volumeStep, MIN_VOLUME_STEP);
        segments.push_back({x, next, y, point.level, (point.level - y) / (next - x)});
        x = next;
        y = point.level;
    }
    // This closing segment drifts back to the base level almost flat, and means that the list is
    // never empty.
    segments.push_back({x, x + LAST_SEGMENT_VOLUME, y, baseLevel, (baseLevel - y) / LAST_SEGMENT_VOLUME});
    startVolume = start;
    VolumePosition_Virtual_ul = 0;
    segmentIndex = 0;
    evaluate(0);
}

void SimTrace::evaluate(double pumpVolume)
{
    const double r = pumpVolume - startVolume;
    VolumePosition_Virtual_ul = r;
    inside = false;
    before = segments.empty();
    double level = 0;
    if (!segments.empty())
    {
        before = r < segments.front().x0;
        if (before)
        {
            level = segments.front().y0;
        }
        else
        {
            while (segmentIndex < segments.size())
            {
                const Segment& segment = segments[segmentIndex];
                // Half-open, so a joint belongs to the later segment. From level 0 to 50 over 10,
                // the slope is 5 and r = 4 gives 20.
                if (segment.x0 <= r && r < segment.x1)
                {
                    inside = true;
                    break;
                }
                ++segmentIndex;
            }
            level = inside ? segments[segmentIndex].y0 + (r - segments[segmentIndex].x0) * segments[segmentIndex].slope
                           : segments.back().y1;
        }
    }
    output = params.G * level + params.O;
}
