#pragma once

#include "Mutex.h"
#include "PCP.h"
#include "PathComputationJob.h"
#include "PhysPosXYZ.h"
#include "RTP.h"

#include <cstdint>
#include <string>
#include <vector>

class PhysPosYTZ;
class RCP;
class RobotCoordinateTranslation_Base;
class TextPlot;

// The limit contours of one housing situation in the joint plane: for every arm angle on a 0.25 degree
// grid from -23 to 383.25 degrees the lowest and the highest carriage y that keep the arm's outline off
// the housing walls. On them it checks joint positions, measures their clearance and computes paths
// between two points that stay in the corridor between the contours.
//
// Threads: the contours are made in the constructor and never change, so the queries and texts on them
// may run on any thread. A path computation works in the calculator's working values; it holds the
// calculator's lock for the whole computation, so calls from the transport, the calibration and the debug
// shell run one after the other, and the last job is read under the same lock.
class PathCalculator_Base
{
public:
    static constexpr double thetaMin = -23.0;
    static constexpr double thetaMax = 383.0;
    static constexpr double thetaStep = 0.25;
    // Distance inside a limit at which points are placed on it.
    static constexpr double insideMargin = 0.1;
    // The boundary-point factor slope used when a job's is out of range.
    static constexpr double defaultSlope = 0.1;

    // The working values of the last path computation.
    struct WorkingValues
    {
        double slope = defaultSlope;
        double slopeStep = 0.0;
        int32_t window = 0;
        std::vector<double> effectiveLower;
        std::vector<double> effectiveUpper;
    };

    // The contours of the arm's outline (with the sampler's part or without) in the housing; the upper
    // limit is raised by upperRaise at every angle (the open housing), its extremes are not.
    PathCalculator_Base(const std::string& name, bool withSampler, double upperRaise);
    virtual ~PathCalculator_Base();
    PathCalculator_Base(const PathCalculator_Base&) = delete;
    PathCalculator_Base& operator=(const PathCalculator_Base&) = delete;

    const std::string& name() const { return calculatorName; }

    // The grid: entry k belongs to theta (k + firstIndex) x thetaStep; an index is valid from 0 to count - 2.
    int32_t indexOf(double theta) const;
    bool isValidIndex(int32_t index) const { return index >= 0 && index < count - 1; }
    double gridTheta(int32_t index) const { return (index + firstIndex) * thetaStep; }
    int32_t gridCount() const { return count; }
    const std::vector<double>& lowerLimit() const { return lowerLimits; }
    const std::vector<double>& upperLimit() const { return upperLimits; }
    double lowerLimitAt(double theta) const;
    double upperLimitAt(double theta) const;

    // adjusted = pcp moved into the corridor narrowed by clearance on both sides; its mode tells to which
    // limit. Answers whether pcp's theta lies on the grid (nothing is moved otherwise).
    bool adjustToContour(const PCP& pcp, PCP& adjusted, double clearance) const;
    bool CheckPPYTZPointWithinContour(const PhysPosYTZ& ytz, const RCP& rcp, double clearance) const;
    bool CheckCoordinateForToolValid(const RobotCoordinateTranslation_Base& translation, double clearance) const;
    // The smaller of the distances to the two limits at the point's theta; negative outside.
    double clearanceOf(const PhysPosYTZ& ytz, const RCP& rcp) const;
    double lowerLimitPlus(const PCP& pcp, double offset) const;
    double upperLimitMinus(const PCP& pcp, double offset) const;
    double maxLowerLimit(double offset) const { return maxLower + offset; }
    double minLowerLimit(double offset) const { return minLower + offset; }
    double minUpperLimit(double offset) const { return minUpper - offset; }
    double maxUpperLimit(double offset) const { return maxUpper - offset; }

    // Fills the job's results: the adjusted ends and the path between them. A job whose ends are off the
    // grid, or whose corridor closes between its ends, is left without a path (Valid_Start or Valid_Dest
    // false).
    void ComputePath(PathComputationJob& job);
    PathComputationJob lastJobCopy() const;
    WorkingValues workingValues() const;

    // The job's ends and segments as text lines and as a plot over the two limits; segIdx selects one
    // segment to draw (all when out of range).
    std::string pathText(const PathComputationJob& job, int32_t segIdx) const;
    // A plot of the limits from thetaFrom to thetaTo.
    std::string plotLimits(double thetaFrom, double thetaTo, bool withUpper, bool withLower) const;

private:
    // The limit vector's value at theta, each entry moved by offset first.
    double interpolate(const std::vector<double>& limit, double offset, double theta) const;
    // adjusted = pcp moved above lower + lowerOffset or below upper - upperOffset where it lies outside.
    bool limitAdjust(const PCP& pcp, PCP& adjusted, const std::vector<double>& lower, double lowerOffset,
                     const std::vector<double>& upper, double upperOffset) const;
    // The worst violation of the limit by the segment p-q (below it in lower mode, above it in upper
    // mode), as the point placed on the limit there; false when there is none.
    bool worstViolation(const PCP& p, const PCP& q, const std::vector<double>& limit, bool upperMode,
                        PCP& out) const;
    // Inserts the worst violation of each segment until none is left; the number inserted, or -1 once the
    // path would grow beyond maxPoints.
    int32_t insertViolations(std::vector<PCP>& path, const std::vector<double>& limit, bool upperMode,
                             size_t maxPoints) const;
    // The first grid angle between the two indices at which the corridor is closed; -1 when none is.
    int32_t closedCorridorIndex(const WorkingValues& work, int32_t from, int32_t to) const;
    // Replaces the runs of contour points by few free vertices where they pass both limits; the number of
    // curvatures seen.
    int32_t reduceSegments(std::vector<PCP>& path, const WorkingValues& work) const;
    // Replaces the run from first to last (with the points before and after it) when a trial succeeds;
    // the index of the point that ends the replacement.
    size_t replaceRun(std::vector<PCP>& path, size_t before, size_t first, size_t last, int32_t curvature,
                      const WorkingValues& work) const;
    bool tangentPoint(double slope, double thetaA, double thetaB, const std::vector<double>& limit, bool upperMode,
                      PCP& out) const;
    void computeEffectiveLimits(const PathComputationJob& job, WorkingValues& work) const;
    // The limit segments of the grid indices from..to - 1, labelled "B" (lower) and "F" (upper).
    void addLimitLines(TextPlot& plot, int32_t from, int32_t to, bool withUpper, bool withLower) const;

    std::string calculatorName;
    std::vector<PhysPosXYZ> backContour;
    std::vector<PhysPosXYZ> frontContour;
    std::vector<RTP> armOutline;
    int32_t stepsPerTurn;
    int32_t firstIndex;
    int32_t count;
    std::vector<double> lowerLimits;
    std::vector<double> upperLimits;
    double maxLower = 0.0;
    double minUpper = 0.0;
    double minLower = 0.0;
    double maxUpper = 0.0;

    mutable Mutex mutex;
    WorkingValues work GUARDED_BY(mutex);
    PathComputationJob lastJob GUARDED_BY(mutex);
};
