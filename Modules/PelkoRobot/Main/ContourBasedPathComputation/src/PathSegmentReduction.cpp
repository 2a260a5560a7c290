// The reduction of a path: each run of points that the interaction placed on one limit is replaced by a
// few free vertices on lines whose slopes turn from the slope into the run to the slope out of it, as
// long as every vertex passes both effective limits.
#include "PathCalculatorTrace.h"
#include "PathCalculator_Base.h"
#include "Trace.h"

#include <algorithm>
#include <string>
#include <optional>

namespace
{
constexpr int32_t MAX_VERTEX_COUNT = 10;

// A line through two points of the joint plane.
struct Line
{
    double theta1;
    double y1;
    double theta2;
    double y2;
};

// The crossing of two lines; none when one has no theta difference or both have the same slope.
std::optional<PCP> Intersection(const Line& a, const Line& b)
{
    if (a.theta2 == a.theta1 || b.theta2 == b.theta1)
        return std::nullopt;
    const double slopeA = (a.y2 - a.y1) / (a.theta2 - a.theta1);
    const double slopeB = (b.y2 - b.y1) / (b.theta2 - b.theta1);
    if (slopeA == slopeB)
        return std::nullopt;
    const double theta = (b.y1 - a.y1 + slopeA * a.theta1 - slopeB * b.theta1) / (slopeA - slopeB);
    return PCP(theta, a.y1 + slopeA * (theta - a.theta1), LCIM_FREE);
}

// The last index of the run of equal modes that begins at first.
size_t RunEnd(const std::vector<PCP>& path, size_t first)
{
    size_t last = first;
    while (last + 1 < path.size() && path[last + 1].lcim == path[first].lcim)
        ++last;
    return last;
}
}  // namespace

int32_t PathCalculator_Base::reduceSegments(std::vector<PCP>& path, const WorkingValues& values) const
{
    int32_t curvatures = 0;
    if (path.empty())
        return curvatures;
    for (size_t before = RunEnd(path, 0); before + 1 < path.size();)
    {
        const size_t first = before + 1;
        const size_t last = RunEnd(path, first);
        if (last + 1 >= path.size())
            break;
        if (last == first)
        {
            before = first;
            continue;
        }
        ++curvatures;
        before = replaceRun(path, before, first, last, curvatures, values);
    }
    return curvatures;
}

size_t PathCalculator_Base::replaceRun(std::vector<PCP>& path, size_t before, size_t first, size_t last,
                                       int32_t curvature, const WorkingValues& values) const
{
    const PCP p = path[before];
    const PCP q = path[first];
    const PCP e = path[last];
    const PCP r = path[last + 1];
    if (q.theta == p.theta || r.theta == e.theta)
        return last;
    const double slopeIn = (q.Y - p.Y) / (q.theta - p.theta);
    const double slopeOut = (r.Y - e.Y) / (r.theta - e.theta);
    TRACE_STREAM(pathCalculatorTrace, 2, "  curvature # " << std::to_string(curvature) << ":");
    const bool upperMode = q.lcim == LCIM_ADJ_HI_LIMIT;
    const std::vector<double>& limit = upperMode ? values.effectiveUpper : values.effectiveLower;
    const double thetaA = std::min(q.theta, e.theta);
    const double thetaB = std::max(q.theta, e.theta);
    for (int32_t vertexCount = 1; vertexCount <= MAX_VERTEX_COUNT; ++vertexCount)
    {
        TRACE_STREAM(pathCalculatorTrace, 2, "   trial: vertex count=" << std::to_string(vertexCount));
        std::vector<Line> lines(vertexCount + 1);
        lines.front() = {p.theta, p.Y, q.theta, q.Y};
        lines.back() = {e.theta, e.Y, r.theta, r.Y};
        for (int32_t index = 1; index < vertexCount; ++index)
        {
            const double slope = slopeIn + index * (slopeOut - slopeIn) / vertexCount;
            PCP tangent = q;
            if (!tangentPoint(slope, thetaA, thetaB, limit, upperMode, tangent))
                tangent = q;
            lines[index] = {tangent.theta, tangent.Y, tangent.theta + thetaStep, tangent.Y + thetaStep * slope};
        }
        std::vector<PCP> vertices;
        for (int32_t index = 1; index <= vertexCount; ++index)
        {
            const std::optional<PCP> vertex = Intersection(lines[index - 1], lines[index]);
            if (!vertex)
                break;
            PCP adjusted;
            // A vertex off the grid lies outside the arm's range: the trial fails as for one outside a limit.
            if (!limitAdjust(*vertex, adjusted, values.effectiveLower, 0.0, values.effectiveUpper, 0.0) ||
                adjusted.lcim != LCIM_FREE)
            {
                TRACE_STREAM(pathCalculatorTrace, 2,
                             "    replacement vertex # " << std::to_string(index) << " failed: " << vertex->toString());
                break;
            }
            TRACE_STREAM(pathCalculatorTrace, 2, "    replacement vertex # " << std::to_string(index) << " ok:" << vertex->toString());
            vertices.push_back(*vertex);
        }
        if (vertices.size() != static_cast<size_t>(vertexCount))
            continue;
        path.erase(path.begin() + static_cast<std::ptrdiff_t>(first), path.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        TRACE_STREAM(pathCalculatorTrace, 2, "   removed contour-based points=" << std::to_string(last - first + 1));
        path.insert(path.begin() + static_cast<std::ptrdiff_t>(first), vertices.begin(), vertices.end());
        TRACE_STREAM(pathCalculatorTrace, 2, "   replaced with new vertex-points=" << std::to_string(vertices.size()));
        return first + vertices.size() - 1;
    }
    return last;
}

bool PathCalculator_Base::tangentPoint(double slope, double thetaA, double thetaB, const std::vector<double>& limit,
                                       bool upperMode, PCP& out) const
{
    const double atA = interpolate(limit, 0.0, thetaA);
    const double atB = interpolate(limit, 0.0, thetaB);
    const double base = upperMode ? std::max(atA, atB) : std::min(atA, atB);
    const double rise = (thetaB - thetaA) * slope;
    if (upperMode == (slope >= 0.0))
        return worstViolation(PCP(thetaA, base, LCIM_FREE), PCP(thetaB, base + rise, LCIM_FREE), limit, upperMode, out);
    return worstViolation(PCP(thetaA, base - rise, LCIM_FREE), PCP(thetaB, base, LCIM_FREE), limit, upperMode, out);
}
