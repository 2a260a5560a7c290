#include "HousingGeometry.h"

#include "Angles.h"
#include "FullParametricTranslation.h"
#include "PhysPosYTZ.h"
#include "RCP.h"

#include <algorithm>
#include <limits>

namespace
{
// The carriage never goes beyond the end of its axis, whatever room the walls leave.
constexpr double Y_AXIS_END = 323200.0;

// One straight segment of a polyline, its ends ordered by x.
struct Segment
{
    double x1;
    double y1;
    double x2;
    double y2;
};

Segment Ordered(const PhysPosXYZ& a, const PhysPosXYZ& b)
{
    return a.x <= b.x ? Segment{a.x, a.y, b.x, b.y} : Segment{b.x, b.y, a.x, a.y};
}

std::vector<Segment> Segments(const std::vector<PhysPosXYZ>& polyline)
{
    std::vector<Segment> segments;
    for (size_t index = 1; index < polyline.size(); ++index)
        segments.push_back(Ordered(polyline[index - 1], polyline[index]));
    return segments;
}

// The segment's y at x; a vertical segment answers its lower or its higher end.
double YAt(const Segment& segment, double x, bool lowest)
{
    if (segment.x1 == segment.x2)
        return lowest ? std::min(segment.y1, segment.y2) : std::max(segment.y1, segment.y2);
    return segment.y1 + (segment.y2 - segment.y1) * (x - segment.x1) / (segment.x2 - segment.x1);
}

// Lowers gap to the vertical room of above over below at the two ends of their common x range.
void LowerToGap(const Segment& above, const Segment& below, double& gap)
{
    const double left = std::max(above.x1, below.x1);
    const double right = std::min(above.x2, below.x2);
    if (left > right)
        return;
    for (const double x : {left, right})
        gap = std::min(gap, YAt(above, x, true) - YAt(below, x, false));
}

double SmallestGap(const std::vector<Segment>& above, const std::vector<Segment>& below)
{
    double gap = std::numeric_limits<double>::max();
    for (const Segment& a : above)
        for (const Segment& b : below)
            LowerToGap(a, b, gap);
    return gap;
}
}  // namespace

namespace HousingGeometry
{
std::vector<PhysPosXYZ> frontContour()
{
    return {PhysPosXYZ(-186000.0, 459000.0), PhysPosXYZ(186000.0, 459000.0)};
}

std::vector<PhysPosXYZ> backContour()
{
    return {PhysPosXYZ(-186000.0, -17700.0), PhysPosXYZ(-119450.0, -17700.0), PhysPosXYZ(-119449.0, -71440.0),
            PhysPosXYZ(23349.0, -71440.0),   PhysPosXYZ(23350.0, -17700.0),   PhysPosXYZ(186000.0, -17700.0)};
}

std::vector<RTP> armOutline(bool withSampler)
{
    std::vector<RTP> outline = {
        RTP("C1", 1, 53790.0, DegToRad(-111.2)), RTP("C2", 2, 61880.0, DegToRad(-54.14)),
        RTP("C4", 4, 137600.0, DegToRad(-10.25)), RTP("C5", 5, 167250.0, DegToRad(-2.12)),
        RTP("C6", 6, 168590.0, DegToRad(10.34)), RTP("C7", 7, 156620.0, DegToRad(13.22)),
        RTP("C8", 8, 113460.0, DegToRad(18.41)),
    };
    // The sampler's part widens the outline between C2 and C4.
    if (withSampler)
        outline.insert(outline.begin() + 2, RTP("C3", 3, 130200.0, DegToRad(-16.49)));
    return outline;
}

CarriageRange carriageRangeAt(double theta, const std::vector<RTP>& outline, const std::vector<PhysPosXYZ>& back,
                              const std::vector<PhysPosXYZ>& front)
{
    std::vector<PhysPosXYZ> arm;
    for (const RTP& point : outline)
    {
        PhysPosXYZ position;
        (void)TranslateToXYZFullParametric(PhysPosYTZ(0.0, theta, 0.0), point, RCP::zero(), position, false);
        arm.push_back(position);
    }
    const std::vector<Segment> armSegments = Segments(arm);
    const double backGap = SmallestGap(armSegments, Segments(back));
    const double frontGap = SmallestGap(Segments(front), armSegments);
    return {backGap < 0.0 ? -backGap : 0.0, frontGap < Y_AXIS_END ? frontGap : Y_AXIS_END};
}
}  // namespace HousingGeometry
