// The debug-shell commands of the path computation: plots of the calculators' limits and the last job
// of each calculator with its path. The last job is copied under the calculator's lock, so a command
// never reads a job that a path computation is writing.
#include "ContourBasedPathComputation.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

namespace
{
// Fetched at each call and not kept in a variable of this file, so registering the commands below
// does not itself build the calculators.
ContourBasedPathComputation& Computation()
{
    return ContourBasedPathComputation::instance();
}

// The angles are in degrees; the upper limit comes from the wall in front of the arm, the lower
// one from the wall behind it.
int PlotLimits(const PathCalculator_Base& calculator, double from, double to, bool withUpper, bool withLower)
{
    TRACE_FORCE_STREAM(calculator.plotLimits(from, to, withUpper, withLower));
    return TraceFunction::SUCCESS;
}

int PrintLastJob(const PathCalculator_Base& calculator, StringTokenizer& arguments)
{
    int segIdx = -1;
    // Without a readable number the index is set back to -1, whatever the failed read left in it.
    // That value is out of range for pathText, which then draws the whole path.
    if (!arguments.NextInt(segIdx))
        segIdx = -1;
    // One copy serves both texts, so the listing and the plot describe the same job even if
    // another computation finishes in between.
    const PathComputationJob job = calculator.lastJobCopy();
    TRACE_FORCE_STREAM(job.toString() << "\n" << calculator.pathText(job, segIdx));
    return TraceFunction::SUCCESS;
}

int Back(StringTokenizer&)
{
    // Draws the lower limit only, from 180 to 382.99 degrees, just short of thetaMax.
    return PlotLimits(Computation().closedSamplerAndFC, 180.0, PathCalculator_Base::thetaMax - 0.01, false, true);
}

int Bed(StringTokenizer&)
{
    return PlotLimits(Computation().closedSamplerAndFC, PathCalculator_Base::thetaMin,
                      PathCalculator_Base::thetaMax - 0.01, true, true);
}

int ClosedFCOnlyFront(StringTokenizer&)
{
    return PlotLimits(Computation().closedFCOnly, PathCalculator_Base::thetaMin, 180.0, true, false);
}

int ClosedSamplerAndFCFront(StringTokenizer&)
{
    return PlotLimits(Computation().closedSamplerAndFC, PathCalculator_Base::thetaMin, 180.0, true, false);
}

int FrontOpen(StringTokenizer&)
{
    // The upper limit here is that of CBPC_Closed_SamplerAndFC_Front raised by 20000 um at every
    // angle, so the two plots can be compared directly.
    return PlotLimits(Computation().open, PathCalculator_Base::thetaMin, 180.0, true, false);
}

int ClosedFCOnlyJob(StringTokenizer& arguments)
{
    return PrintLastJob(Computation().closedFCOnly, arguments);
}

int ClosedSamplerAndFCJob(StringTokenizer& arguments)
{
    return PrintLastJob(Computation().closedSamplerAndFC, arguments);
}

int OpenJob(StringTokenizer& arguments)
{
    return PrintLastJob(Computation().open, arguments);
}

// The objects are constructed during static initialisation and get only a handler's address and
// the command's text, so no calculator is needed yet.
TraceFunction backFunction(&Back, "CBPC_Back()");
TraceFunction bedFunction(&Bed, "CBPC_Bed()");
TraceFunction closedFCOnlyFrontFunction(&ClosedFCOnlyFront, "CBPC_Closed_FCOnly_Front()");
TraceFunction closedSamplerAndFCFrontFunction(&ClosedSamplerAndFCFront, "CBPC_Closed_SamplerAndFC_Front()");
TraceFunction frontOpenFunction(&FrontOpen, "CBPC_Front_Open()");
TraceFunction closedFCOnlyJobFunction(&ClosedFCOnlyJob, "CBPC_Closed_FCOnly_Job(int segIdx{-1 ... N-1})");
TraceFunction closedSamplerAndFCJobFunction(&ClosedSamplerAndFCJob, "CBPC_Closed_SamplerAndFC_Job(int segIdx{-1 ... N-1})");
TraceFunction openJobFunction(&OpenJob, "CBPC_Open_Job(int segIdx{-1 ... N-1})");
}  // namespace
