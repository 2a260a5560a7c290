// The texts and plots of a calculator: its limits and the path of a job as character plots for the
// trace and the debug shell.
#include "DistanceDiagCounter.h"
#include "PathCalculator_Base.h"
#include "TextPlot.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr int32_t PLOT_COLUMNS = 100;
constexpr int32_t PLOT_ROWS = 30;
constexpr double PATH_PLOT_THETA_FROM = 0.0;
constexpr double PATH_PLOT_THETA_TO = 359.99;

TextPlot NewPlot()
{
    TextPlot plot;
    plot.SetSize(PLOT_COLUMNS, PLOT_ROWS);
    plot.SetDotFill(true);
    plot.SetXLabel('T');
    plot.SetYLabel('Y');
    return plot;
}

// The range about its middle, 1.1 times as wide, and at least 1 wide.
std::pair<double, double> Widened(double min, double max)
{
    // For 10 to 30 the span of 20 becomes 22, giving 9 to 31. A single value 5 gives 4.5 to 5.5,
    // so the plot range is never empty.
    const double span = max - min;
    const double size = span < 1.0 ? 1.0 : span * 1.1;
    const double middle = (min + max) * 0.5;
    return {middle - size * 0.5, middle + size * 0.5};
}
}  // namespace

void PathCalculator_Base::addLimitLines(TextPlot& plot, int32_t from, int32_t to, bool withUpper, bool withLower) const
{
    // Each step joins entry index to index + 1, so the last index drawn is count - 2. The clamps
    // let callers pass indices of angles off the grid.
    for (int32_t index = std::max(from, 0); index < std::min(to, count - 1); ++index)
    {
        const double theta = gridTheta(index);
        if (withLower)
            plot.AddLine(theta, lowerLimits[index], theta + thetaStep, lowerLimits[index + 1], "B");
        if (withUpper)
            plot.AddLine(theta, upperLimits[index], theta + thetaStep, upperLimits[index + 1], "F");
    }
}

std::string PathCalculator_Base::plotLimits(double thetaFrom, double thetaTo, bool withUpper, bool withLower) const
{
    TextPlot plot = NewPlot();
    addLimitLines(plot, indexOf(thetaFrom), indexOf(thetaTo), withUpper, withLower);
    return calculatorName + ":\n" + plot.GetText();
}

std::string PathCalculator_Base::pathText(const PathComputationJob& job, int32_t segIdx) const
{
    TextPlot plot = NewPlot();
    addLimitLines(plot, indexOf(PATH_PLOT_THETA_FROM), indexOf(PATH_PLOT_THETA_TO), true, true);
    // The minima start at the largest double and the maxima at the lowest, so the first point
    // added replaces them all.
    double minTheta = std::numeric_limits<double>::max();
    double maxTheta = std::numeric_limits<double>::lowest();
    double minY = minTheta;
    double maxY = maxTheta;
    std::string text = calculatorName + ":\nS: Start: " + job.PCP_Start_Adj.toString() + "\n";
    const std::vector<PCP>& path = job.LPCP_Path;
    // A path of 4 points has segments 0 to 2; -1 or 3 selects none and all are drawn. Adding 1 to
    // the index, not subtracting 1 from the size, keeps an empty path from wrapping round.
    const bool oneSegment = segIdx >= 0 && static_cast<size_t>(segIdx) + 1 < path.size();
    for (size_t index = 0; index + 1 < path.size(); ++index)
    {
        const PCP& from = path[index];
        const PCP& to = path[index + 1];
        const std::string number = std::to_string(index);
        text += number + ": seg. # " + number + ": " + from.toString() + "---" + to.toString() + "\n";
        // Skips only the drawing: the text above still lists every segment, and the plot range
        // ignores the skipped ones.
        if (oneSegment && index != static_cast<size_t>(segIdx))
            continue;
        plot.AddLine(from.theta, from.Y, to.theta, to.Y, number);
        for (const PCP* end : {&from, &to})
        {
            plot.AddPoint(end->theta, end->Y, "X");
            extendRange(minTheta, maxTheta, minY, maxY, {end->theta, end->Y});
        }
    }
    text += "D: Dest:  " + job.PCP_Destination_Adj.toString() + "\n";
    // The adjusted ends are added even when the job has no path, so the ranges below always rest
    // on real points. They also stay in view when a single segment is selected.
    for (const auto& [end, marker] : {std::pair{&job.PCP_Start_Adj, "S"}, std::pair{&job.PCP_Destination_Adj, "D"}})
    {
        plot.AddPoint(end->theta, end->Y, marker);
        extendRange(minTheta, maxTheta, minY, maxY, {end->theta, end->Y});
    }
    const auto [thetaLow, thetaHigh] = Widened(minTheta, maxTheta);
    const auto [yLow, yHigh] = Widened(minY, maxY);
    // The limits were added for nearly a whole turn; fixed ranges make the plot zoom in on the
    // path and its ends instead of fitting those curves.
    plot.SetAutoScaleX(false);
    plot.SetAutoScaleY(false);
    plot.SetXRange(thetaLow, thetaHigh);
    plot.SetYRange(yLow, yHigh);
    return text + plot.GetText();
}
