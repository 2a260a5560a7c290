/*
 * Fits a turn, two offsets and, if asked, a theta correction of the detector, so that the modelled
 * positions of the measured marks fall on their nominal ones. The caller resets, sets points and
 * options, then calls fit, which prepares the valid marks, weights and limits and starts the
 * least-squares fitter on this object. The fitter gets Chi-square and its derivatives from
 * evaluateChi2, which shares those prepared lists. The fitted transform leads from robot to bed
 * and is stored inverted, from nominal to robot.
 */
#include "RTC.h"

#include "Angles.h"
#include "CalibNames.h"
#include "DefaultFloatText.h"
#include "LeastSquaresFit.h"
#include "RTP.h"
#include "RobotAxisBounds.h"

#include <charconv>
#include <cmath>

namespace
{
// The robot's readings are in micrometres, while nominal positions and fitted offsets are in
// millimetres.
constexpr double UM_PER_MM = 1000.0;

// The fit's limits: maximum Chi-square evaluations, maximum descent steps, minimum descent steps before
// the relative-change test, the relative Chi-square change threshold and the root-mean Chi-square
// threshold per valid point.
constexpr int32_t MAX_EVALUATIONS = 20;
constexpr int32_t MAX_DESCENT_STEPS = 20;
constexpr int32_t MIN_DESCENT_STEPS = 0;
constexpr double REL_CHANGE_THRESHOLD = 0.001;
constexpr double RMS_THRESHOLD_PER_POINT = 0.01;
// The stop bits that tell a converged fit.
constexpr int32_t CONVERGED_BITS = 0xFC;
// With the theta correction adjusted, the rotation is fitted only from this many valid points on.
constexpr int32_t MIN_POINTS_FOR_PHI_WITH_RCP = 4;

// The robot model: the detector over the mark's robot position (its spot moves outward with height),
// turned and offset into the nominal bed frame.
// A mark's modelled position and its first and second derivatives by the parameters (p0 rotation, p1
// and p2 offsets, p3 theta correction).
struct ModelPoint
{
    double m[2];
    double d[4][2];
    double dd[4][4][2];
};

// Places the detector's spot at angle alpha around the pivot, turns it by p0 and adds the offsets
// p1 and p2. The derivatives are written out by hand, so a change to the formula has to be carried
// into each of them.
ModelPoint Model(const CMR& point, const ColumnVector& p, double radiusCorr)
{
    const double phi = p.at(0);
    const double alpha = DegToRad(point.YTZ_Act.theta) + RTP::reflectionSensorDetectorTool().Theta_offset - p.at(3);
    const double radius = DetectorRadiusForZ(point.YTZ_Act.z) + radiusCorr;
    const double ca = std::cos(alpha);
    const double sa = std::sin(alpha);
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    // The robot point v, and its derivatives by p3.
    const double v[2] = {radius * ca / UM_PER_MM, (point.YTZ_Act.y + ROBOT_PIVOT_Y_OFFSET) / UM_PER_MM + radius * sa / UM_PER_MM};
    // The theta correction is subtracted in alpha, which turns the usual signs round: the slope of
    // cos(alpha) by p3 is +sin(alpha).
    const double v3[2] = {radius * sa / UM_PER_MM, -radius * ca / UM_PER_MM};
    const double v33[2] = {-radius * ca / UM_PER_MM, -radius * sa / UM_PER_MM};
    // R(phi) w and R'(phi) w.
    auto turn = [&](const double w[2], double out[2]) {
        out[0] = c * w[0] - s * w[1];
        out[1] = s * w[0] + c * w[1];
    };
    auto turnDerived = [&](const double w[2], double out[2]) {
        out[0] = -s * w[0] - c * w[1];
        out[1] = c * w[0] - s * w[1];
    };
    ModelPoint model{};
    turn(v, model.m);
    model.m[0] += p.at(1);
    model.m[1] += p.at(2);
    turnDerived(v, model.d[0]);
    // An offset shifts the model one to one in its own axis. Its second derivatives are zero and
    // stay as initialised.
    model.d[1][0] = 1.0;
    model.d[2][1] = 1.0;
    turn(v3, model.d[3]);
    // Differentiating a rotation twice gives its negative, hence the change of sign on the next
    // two lines.
    turn(v, model.dd[0][0]);
    model.dd[0][0][0] = -model.dd[0][0][0];
    model.dd[0][0][1] = -model.dd[0][0][1];
    turnDerived(v3, model.dd[0][3]);
    // Mixed derivatives do not depend on the order, so the value is copied to the mirrored place.
    model.dd[3][0][0] = model.dd[0][3][0];
    model.dd[3][0][1] = model.dd[0][3][1];
    turn(v33, model.dd[3][3]);
    return model;
}

// L w for the row-major 2 x 2 matrix L.
void Weigh(const std::array<double, 4>& L, const double w[2], double out[2])
{
    out[0] = L[0] * w[0] + L[1] * w[1];
    out[1] = L[2] * w[0] + L[3] * w[1];
}

std::string HexText(int32_t value)
{
    char hex[16];
    // The cast shows a negative value as its bit pattern, without a minus sign. to_chars writes no
    // terminating zero, so the string is built from the end pointer.
    const std::to_chars_result written = std::to_chars(hex, hex + sizeof hex, static_cast<uint32_t>(value), 16);
    return std::string(hex, written.ptr);
}
}  // namespace

RTC::RTC() = default;

RTC::~RTC() = default;

// Clears the points and the last result; the options and rcp stay until their setters are called.
void RTC::reset(size_t capacity)
{
    points.clear();
    points.reserve(capacity);
    residuals.clear();
    StopCond = 0;
    UpdRes = 0;
    DHRobotTransform = NomToRobot();
}

void RTC::setAdjustRCP(bool adjust, const RCP& parameters)
{
    Adjust_RCP = adjust;
    // The values matter even without adjustment: the theta correction is then held at this value,
    // and the radius correction always enters the model as given.
    rcp = parameters;
}

// The first row measures a residual along the weight direction, the second across it. Direction
// (3, 4) becomes (0.6, 0.8); with weights 2 and 1 the matrix is {1.2, 1.6, -0.8, 0.6}.
std::array<double, 4> RTC::weightMatrixOf(const CMR& point) const
{
    const CMRWeights weights = UseParameters ? point.weights : CMRWeights();
    double dx = weights.Weight_Dir0.X;
    double dy = weights.Weight_Dir0.Y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The test keeps a zero direction from causing a division by zero.
    if (length > 0.0)
    {
        dx /= length;
        dy /= length;
    }
    const double t = weights.Weight0;
    const double u = weights.Weight1;
    return {dx * t, dy * t, -dy * u, dx * u};
}

int32_t RTC::fit()
{
    CalibPointCount = static_cast<int32_t>(points.size());
    validPoints.clear();
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (points[i].isMeasured())
        {
            // Indices are kept instead of copies, so each result can be written back to its place
            // in the full list; an unmeasured point keeps residual 0.
            validPoints.push_back(i);
        }
    }
    CalibPointCount_Valid = static_cast<int32_t>(validPoints.size());
    residuals.assign(points.size(), 0.0);
    StopCond = 0;
    // Set ahead of the test below, so that the early return reports too few points and leaves a
    // default transform.
    UpdRes = CUR_TOOLESSPOINTS;
    DHRobotTransform = NomToRobot();
    if (CalibPointCount_Valid < 2)
    {
        return UpdRes;
    }

    startValues = {0.0, 0.0, 0.0, rcp.Theta_corr};
    // With the theta correction adjusted and three valid points, the turn is held at its start of
    // 0; with four, both are fitted.
    Adjusted_Phi = Adjust_Phi && !(Adjust_RCP && CalibPointCount_Valid < MIN_POINTS_FOR_PHI_WITH_RCP);
    // Bits 1 and 2 free the offsets in every fit, bit 0 the turn and bit 3 the theta correction.
    // An ordinary scope fits with 0x7, the root with 0xF, or 0xE if the turn is held.
    freeMask = 0x6u | (Adjusted_Phi ? 0x1u : 0u) | (Adjust_RCP ? 0x8u : 0u);
    // Same order as the start values: turn, X and Y offset, theta correction. Angles are in
    // radians and offsets in millimetres.
    lowerBounds = {DegToRad(-10.0), -10.0, -10.0, DegToRad(-5.0)};
    upperBounds = {DegToRad(10.0), 10.0, 10.0, DegToRad(5.0)};
    baseSteps = {DegToRad(0.1), 0.5, 0.5, DegToRad(0.1)};

    weightMatrices.clear();
    for (size_t index : validPoints)
    {
        weightMatrices.push_back(weightMatrixOf(points[index]));
    }
    // This list and the weights run parallel to validPoints, and all three have to be ready before
    // the fitter calls evaluateChi2.
    squaredResiduals.assign(validPoints.size(), 0.0);
    std::vector<bool> mask(PARAMETER_COUNT);
    for (int32_t i = 0; i < PARAMETER_COUNT; ++i)
    {
        mask[i] = (freeMask >> i & 1u) != 0;
    }
    auto asVector = [](const std::array<double, PARAMETER_COUNT>& values) {
        return std::vector<double>(values.begin(), values.end());
    };
    // The Chi-square threshold grows with the number of valid points: five points give 0.05.
    fitter = std::make_unique<LeastSquaresFit>(this, mask, asVector(startValues), asVector(lowerBounds),
                                               asVector(upperBounds), asVector(baseSteps), MAX_EVALUATIONS,
                                               MAX_DESCENT_STEPS, MIN_DESCENT_STEPS, REL_CHANGE_THRESHOLD,
                                               RMS_THRESHOLD_PER_POINT * CalibPointCount_Valid);
    fitter->fit();

    StopCond = fitter->status();
    // Both failures leave the default transform and the starting theta correction in place; only a
    // converged fit away from the bounds writes results.
    if ((StopCond & CONVERGED_BITS) == 0)
    {
        UpdRes = CUR_POINTSSINGULAR;
    }
    else if ((StopCond & LeastSquaresFit::HELD_AT_BOUND) != 0)
    {
        UpdRes = CUR_DEVIATIONTOOLARGE;
    }
    else
    {
        const ColumnVector& best = fitter->bestParameters();
        DHRobotTransform.setFromFit(best.at(0), best.at(1), best.at(2));
        rcp.Theta_corr = best.at(3);
        Matrix alpha(0, 0);
        ColumnVector beta(0);
        // The fitter's last evaluation may belong to another trial point, so the squared residuals
        // are computed again at the best one. With no free parameters, the empty matrix and vector
        // are enough.
        evaluateChi2(best, {}, alpha, beta);
        for (size_t k = 0; k < validPoints.size(); ++k)
        {
            residuals[validPoints[k]] = std::sqrt(squaredResiduals[k]);
        }
        UpdRes = CUR_UPDATE_OK;
    }
    return UpdRes;
}

// Returns the weighted sum of squares and fills beta with half its negative gradient and alpha
// with half its matrix of second derivatives, for the free parameters only. The caller has to size
// both for freeIndices.
double RTC::evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>& freeIndices, Matrix& alpha,
                         ColumnVector& beta)
{
    double A[PARAMETER_COUNT][PARAMETER_COUNT] = {};
    double b[PARAMETER_COUNT] = {};
    double chi2 = 0.0;
    for (size_t k = 0; k < validPoints.size(); ++k)
    {
        const CMR& point = points[validPoints[k]];
        const std::array<double, 4>& L = weightMatrices[k];
        // The theta correction comes from the trial parameters, but the radius correction is the
        // fixed one in rcp.
        const ModelPoint model = Model(point, parameters, rcp.Radius_corr);
        const double r[2] = {point.XYZ_Nom.X - model.m[0], point.XYZ_Nom.Y - model.m[1]};
        double Lr[2];
        Weigh(L, r, Lr);
        squaredResiduals[k] = Lr[0] * Lr[0] + Lr[1] * Lr[1];
        chi2 += squaredResiduals[k];
        // The residual's slopes are the negative slopes of the model.
        double Ld[PARAMETER_COUNT][2];
        for (int32_t a = 0; a < PARAMETER_COUNT; ++a)
        {
            const double dr[2] = {-model.d[a][0], -model.d[a][1]};
            Weigh(L, dr, Ld[a]);
            b[a] -= Ld[a][0] * Lr[0] + Ld[a][1] * Lr[1];
        }
        for (int32_t a = 0; a < PARAMETER_COUNT; ++a)
        {
            for (int32_t c = 0; c < PARAMETER_COUNT; ++c)
            {
                const double ddr[2] = {-model.dd[a][c][0], -model.dd[a][c][1]};
                double Ldd[2];
                Weigh(L, ddr, Ldd);
                // The last two terms carry the curvature of the model; they fade as the residuals
                // approach zero.
                A[a][c] += Ld[a][0] * Ld[c][0] + Ld[a][1] * Ld[c][1] + Ldd[0] * Lr[0] + Ldd[1] * Lr[1];
            }
        }
    }
    const int32_t freeCount = static_cast<int32_t>(freeIndices.size());
    for (int32_t i = 0; i < freeCount; ++i)
    {
        // Packs the free parameters together: with free indices {1, 2}, A[1][2] goes to alpha(0,
        // 1).
        beta[i] = b[freeIndices[i]];
        for (int32_t j = 0; j < freeCount; ++j)
        {
            alpha.element(i, j) = A[freeIndices[i]][freeIndices[j]];
        }
    }
    return chi2;
}

void RTC::setTransform(const NomToRobot& transform)
{
    DHRobotTransform = transform;
    // Records that the transform was given and not fitted; the points and residuals are left
    // alone.
    UpdRes = CUR_TRANSFORM_SET;
}

std::string RTC::toString() const
{
    return " RTC(CalibPointCount=" + std::to_string(CalibPointCount) +
           ", CalibPointCount_Valid=" + std::to_string(CalibPointCount_Valid) +
           ", UseParameters=" + calibFlagText(UseParameters) + ", Adjust_Phi=" + calibFlagText(Adjust_Phi) +
           ", Adjust_RCP=" + calibFlagText(Adjust_RCP) + "\n Adjusted_Phi=" + calibFlagText(Adjusted_Phi) +
           ", StopCond=" + HexText(StopCond) + ", CalibTrnsl.Upd.Res.=" + calibUpdateResultName(UpdRes) +
           "\n DHRobotTransform=" + DHRobotTransform.toString() + "\n RCP=" + rcp.toString() + ")";
}
