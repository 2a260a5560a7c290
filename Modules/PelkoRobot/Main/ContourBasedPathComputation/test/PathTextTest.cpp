/*
 * Checks the text that path computation produces: the job's dump, the path listing with its
 * character plot, the limit plots, the shell commands' output and the trace. The tests take their
 * calculators from the one ContourBasedPathComputation instance, so a calculator's last job is
 * shared state, and a test that reads it first runs ComputePath itself. Text is cut into lines by
 * LinesOf, and CanvasRows then keeps the drawing area, so that marks are searched for there and
 * not in the listing or axis labels. The command and trace tests build their expected text from
 * the same job objects and calculators, after the computation has filled them in.
 */
#include "ContourBasedPathComputation.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// std::getline drops the line ends, so "a\nb" and "a\nb\n" both give two lines and an empty text
// gives none. A comparison through this helper therefore cannot see whether the last line is
// terminated.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The rows of the plot's canvas: the lines between the y axis's head and the x axis.
std::vector<std::string> CanvasRows(const std::vector<std::string>& lines)
{
    // Stays empty when no line starts with "^ Y", so a missing plot shows up as a wrong row count
    // or a missing mark.
    std::vector<std::string> rows;
    bool inside = false;
    for (const std::string& line : lines)
    {
        // The head line only switches collecting on and is not itself a row. The first line
        // starting with "+-" ends the search, so later axis labels cannot be mistaken for marks.
        if (line.starts_with("^ Y"))
            inside = true;
        else if (line.starts_with("+-"))
            break;
        else if (inside)
            rows.push_back(line);
    }
    return rows;
}

TEST(PathTextTest, TheJobTextHasOneItemALineAndOneLinePerPoint)
{
    PathCalculator_Base& calculator = ContourBasedPathComputation::instance().closedFCOnly;
    PathComputationJob job(PCP(90.0, 100000.0, LCIM_FREE), PCP(100.5, 120000.0, LCIM_FREE));
    job.YPos_UpperBound_StaticClearance = 250.5;
    calculator.ComputePath(job);
    // The clearance entry is two adjacent literals that the compiler joins, so the list has eight
    // lines, not nine. The 250.5 set above shows that the fraction is printed, while whole numbers
    // appear without a decimal point.
    const std::vector<std::string> expected = {
        " PCP_Start=(Theta=90deg, Y=100000um, limit-contour interaction mode=LCIM_FREE), Valid_Start=1",
        " +PCP_Start_Adj=(Theta=90deg, Y=100000um, limit-contour interaction mode=LCIM_FREE)",
        " PCP_Dest=(Theta=100.5deg, Y=120000um, limit-contour interaction mode=LCIM_FREE), Valid_Dest=1",
        " +PCP_Destination_Adj=(Theta=100.5deg, Y=120000um, limit-contour interaction mode=LCIM_FREE)",
        " DynamicYClearance=5000, DynamicYClearanceBoundaryPointFactorSlope=0.1, YPos_LowerBound_StaticClearance=0, "
        "YPos_UpperBound_StaticClearance=250.5, DisableSegmentReductionPhase=0",
        " Path computed by 'PathCalculator_HousingClosed_FCOnly',LPCP_Path:",
        "  0: (Theta=90deg, Y=100000um, limit-contour interaction mode=LCIM_FREE)",
        "  1: (Theta=100.5deg, Y=120000um, limit-contour interaction mode=LCIM_FREE)",
    };
    EXPECT_EQ(expected, LinesOf(job.toString()));
    // The calculator's retained job must print the same text, here compared whole, line ends
    // included.
    EXPECT_EQ(job.toString(), calculator.lastJobCopy().toString());
    EXPECT_EQ("(Theta=0deg, Y=0um, limit-contour interaction mode=LCIM_FREE)", PCP().toString());
    // Modes given as plain numbers: 2 prints as LCIM_ADJ_HI_LIMIT, and 7 prints as LCIM_FREE.
    EXPECT_EQ("(Theta=1deg, Y=2um, limit-contour interaction mode=LCIM_ADJ_HI_LIMIT)", PCP(1.0, 2.0, 2).toString());
    EXPECT_EQ("(Theta=1deg, Y=2um, limit-contour interaction mode=LCIM_FREE)", PCP(1.0, 2.0, 7).toString());
}

TEST(PathTextTest, ThePathTextListsTheEndsAndSegmentsAndPlotsThemOverTheLimits)
{
    PathCalculator_Base& calculator = ContourBasedPathComputation::instance().closedSamplerAndFC;
    PathComputationJob job(PCP(200.0, 30000.0, LCIM_FREE), PCP(340.0, 30000.0, LCIM_FREE));
    calculator.ComputePath(job);
    // A path of n points has n - 1 segments. At least two are required so that index 1 below names
    // a real segment beside segment 0.
    const size_t segments = job.LPCP_Path.size() - 1;
    ASSERT_GE(segments, 2u);
    // No choice (-1), one real segment (1) and one index past the end: with three points there are
    // segments 0 and 1, so 2 is not valid.
    for (const int32_t segIdx : {-1, 1, static_cast<int32_t>(segments)})
    {
        SCOPED_TRACE(segIdx);
        const std::string text = calculator.pathText(job, segIdx);
        const std::vector<std::string> lines = LinesOf(text);
        // Title, start, the segments and the destination take segments + 3 lines, so more than
        // that means plot lines follow. With two segments the destination is lines[4] and at least
        // six lines are needed. This also guards the indexing below.
        ASSERT_GT(lines.size(), segments + 3);
        EXPECT_EQ("PathCalculator_HousingClosed_SamplerAndFC:", lines[0]);
        EXPECT_EQ("S: Start: " + job.PCP_Start_Adj.toString(), lines[1]);
        for (size_t index = 0; index < segments; ++index)
            EXPECT_EQ(std::to_string(index) + ": seg. # " + std::to_string(index) + ": " +
                          job.LPCP_Path[index].toString() + "---" + job.LPCP_Path[index + 1].toString(),
                      lines[2 + index]);
        EXPECT_EQ("D: Dest:  " + job.PCP_Destination_Adj.toString(), lines[2 + segments]);
        const std::vector<std::string> rows = CanvasRows(lines);
        ASSERT_EQ(30u, rows.size());
        // The rows are joined because a mark may lie in any of them.
        std::string canvas;
        for (const std::string& row : rows)
        {
            EXPECT_EQ(101u, row.size()) << row;
            canvas += row;
        }
        for (const char* mark : {"B", "S", "D", "X", "."})
            EXPECT_NE(std::string::npos, canvas.find(mark)) << mark;
        // One segment alone is drawn with its number; every one when none or none valid is chosen.
        EXPECT_EQ(segIdx == 1, canvas.find('0') == std::string::npos);
        // Segment 1 is drawn in all three cases, either as the chosen one or among all.
        EXPECT_NE(std::string::npos, canvas.find('1'));
        // Searched in the whole text, since CanvasRows leaves out the axis lines.
        EXPECT_NE(std::string::npos, text.find("> T"));
    }
}

TEST(PathTextTest, LimitPlotsNameTheirCalculatorAndDrawTheChosenLimits)
{
    const PathCalculator_Base& calculator = ContourBasedPathComputation::instance().closedSamplerAndFC;
    const struct
    {
        bool withUpper;
        bool withLower;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const auto& each : cases)
    {
        const std::string text = calculator.plotLimits(-23.0, 382.99, each.withUpper, each.withLower);
        const std::vector<std::string> lines = LinesOf(text);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ("PathCalculator_HousingClosed_SamplerAndFC:", lines[0]);
        std::string canvas;
        for (const std::string& row : CanvasRows(lines))
            canvas += row;
        // Comparing two truth values tests both directions: the F of the upper limit must appear
        // when asked for and be absent otherwise, and likewise the B of the lower limit.
        EXPECT_EQ(each.withUpper, canvas.find('F') != std::string::npos);
        EXPECT_EQ(each.withLower, canvas.find('B') != std::string::npos);
        EXPECT_NE(std::string::npos, canvas.find('.'));
    }
}

TEST(PathTextTest, TheShellCommandsPrintThePlotsAndTheLastJobOfEachCalculator)
{
    ContourBasedPathComputation& computation = ContourBasedPathComputation::instance();
    PathComputationJob job(PCP(90.0, 100000.0, LCIM_FREE), PCP(100.5, 120000.0, LCIM_FREE));
    // Must come before the table below, whose job entries read the computed path, and before the
    // commands, which print this calculator's last job.
    computation.open.ComputePath(job);
    TraceServerFixture server;
    TraceTestBlock block("PathCommands");
    // Each command is paired with the direct call it must match, which fixes its angle range and
    // limits. CBPC_Open_Job without an argument equals segment index -1, the whole path.
    const struct
    {
        const char* command;
        std::string expected;
    } cases[] = {
        {"call CBPC_Back()", computation.closedSamplerAndFC.plotLimits(180.0, 382.99, false, true)},
        {"call CBPC_Bed()", computation.closedSamplerAndFC.plotLimits(-23.0, 382.99, true, true)},
        {"call CBPC_Closed_FCOnly_Front()", computation.closedFCOnly.plotLimits(-23.0, 180.0, true, false)},
        {"call CBPC_Closed_SamplerAndFC_Front()", computation.closedSamplerAndFC.plotLimits(-23.0, 180.0, true, false)},
        {"call CBPC_Front_Open()", computation.open.plotLimits(-23.0, 180.0, true, false)},
        {"call CBPC_Open_Job()", job.toString() + "\n" + computation.open.pathText(job, -1)},
        {"call CBPC_Open_Job(0)", job.toString() + "\n" + computation.open.pathText(job, 0)},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.command);
        const std::vector<std::string> lines = block.Command(each.command);
        // A line may carry a prefix before the text, so only its end is compared. The expected
        // texts span several lines, so one collected entry must hold a whole output.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.ends_with(each.expected); }))
            << ::testing::PrintToString(lines);
    }
}
TEST(PathTextTest, APathComputationTracesItsPhasesAndTheJob)
{
    PathCalculator_Base& calculator = ContourBasedPathComputation::instance().closedSamplerAndFC;
    TraceServerFixture server;
    TraceTestBlock block("PathTrace");
    block.Run([] {
        TraceServer::ExecuteCommand("set PathCalculator_Base stream level 1");
        TraceServer::ExecuteCommand("set PathCalculator_Base level 2");
    });
    PathComputationJob job(PCP(200.0, 30000.0, LCIM_FREE), PCP(340.0, 30000.0, LCIM_FREE));
    // Copied before anything is computed, so both runs start from the same input and differ only
    // in the reduction switch.
    PathComputationJob withoutReduction = job;
    withoutReduction.DisableSegmentReductionPhase = true;
    const std::vector<std::string> lines = block.RunAndCollect([&] {
        calculator.ComputePath(job);
        calculator.ComputePath(withoutReduction);
    });
    // Cleared before the checks, so a failing expectation cannot leave the trace levels set for
    // later tests.
    block.Run([] { TraceServer::ExecuteCommand("clear PathCalculator_Base all"); });
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(text); });
    };
    // The unreduced run supplies the point count expected before reduction, the normal run the
    // count after it. The literals are wrapped in std::string because a braced list in a range-for
    // needs one element type.
    for (const std::string& text :
         {std::string("PathCalculator_HousingClosed_SamplerAndFC::ComputePath():"),
          std::string("  limit-contour-interaction iteration count=1, total points=2"),
          std::string("   upper-limit-contour-interaction: added points=0"), std::string(" segment reduction phase..."),
          std::string(" before reduction: total points=" + std::to_string(withoutReduction.LPCP_Path.size())),
          std::string(" after reduction: total points=" + std::to_string(job.LPCP_Path.size())),
          std::string("  curvature # 1:"), std::string("   trial: vertex count=1"), std::string(" disabled segment reduction"),
          "PathCalculator_HousingClosed_SamplerAndFC: PathComputationJob:\n" + job.toString() + "\n" +
              calculator.pathText(job, -1)})
        EXPECT_TRUE(has(text)) << text << "\n" << ::testing::PrintToString(lines);
}
}  // namespace
