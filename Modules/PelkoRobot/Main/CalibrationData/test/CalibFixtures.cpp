/*
 * Makes measured marks for the tests by inverting a known robot-to-bed transform, so a fit has an
 * exact answer to find.
 */
#include "CalibFixtures.h"

#include <cmath>

CMR MeasuredMark(int32_t pid, const Vector3& nominal, double phi, double tx, double ty, const RCP& rcp,
                 bool alternativePose)
{
    // The robot's point is R(-phi) (nominal - t).
    const double c = std::cos(-phi);
    const double s = std::sin(-phi);
    const double dx = nominal.X - tx;
    const double dy = nominal.Y - ty;
    // Without a turn and with offset (0.5, -0.25), nominal (10, 20) is found at (9.5, 20.25). Z is
    // not changed.
    const Vector3 robot(c * dx - s * dy, s * dx + c * dy, nominal.Z);
    // The 100 is the quality Q, which an update sums over the measured marks.
    CMR mark(pid, nominal, 1.5, 100);
    mark.EAP = alternativePose;
    mark.setMeasured(robot, robot, rcp, 0.0);
    return mark;
}

std::vector<CMR> MeasuredMarks(const std::vector<Vector3>& nominals, double phi, double tx, double ty)
{
    std::vector<CMR> marks;
    for (size_t i = 0; i < nominals.size(); ++i)
        marks.push_back(MeasuredMark(static_cast<int32_t>(i), nominals[i], phi, tx, ty));
    return marks;
}

std::vector<Vector3> BedPoints()
{
    return {Vector3(-100, 120, -28.6), Vector3(100, 120, -28.6), Vector3(0, 230, -28.6), Vector3(-100, 340, -28.6),
            Vector3(100, 340, -28.6)};
}
