/*
 * Compares the text that TextPlot renders with expected lines, cell counts and sizes. The text is
 * one line for the upper Y limit, the canvas rows from top to bottom, the axis line and two lines
 * with the limits and step sizes. Lines splits it into rows, and Canvas keeps just the cells, so
 * that counting a marker cannot pick up characters from the frame. Tests that need known positions
 * start from SmallPlot, where a coordinate is also a cell index.
 */
#include "TextPlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A newline at the very end does not produce an extra empty line, so the line count equals the
    // number of newlines in a rendered plot.
    for (std::string line; std::getline(stream, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

// The canvas rows of a rendered plot (between the first line and the axis line), without the "|".
std::string Canvas(const std::string& text)
{
    std::string canvas;
    const std::vector<std::string> lines = Lines(text);
    // Skips the first line and the last three. Writing i + 3 < size rather than i < size - 3 keeps
    // the unsigned arithmetic from wrapping round on a short text.
    for (size_t i = 1; i + 3 < lines.size(); ++i)
    {
        canvas += lines[i].substr(1);
    }
    return canvas;
}

// A 10 x 10 plot over 0 to 9 on both axes: one character per unit.
TextPlot SmallPlot(bool dotFill)
{
    TextPlot plot;
    plot.SetSize(10, 10);
    plot.SetAutoScaleX(false);
    plot.SetAutoScaleY(false);
    plot.SetXRange(0, 9);
    plot.SetYRange(0, 9);
    plot.SetDotFill(dotFill);
    return plot;
}
} // namespace

TEST(TextPlotTest, RendersAxesScaleLinesLinesAndPoints)
{
    TextPlot plot = SmallPlot(true);
    plot.AddLine(0, 0, 9, 9, "*");
    plot.AddPoint(0, 9, "o");
    // A point covers the line; a longer marker runs on into the next row, and past the canvas's end
    // it is not shown.
    plot.AddPoint(4, 4, "+");
    plot.AddPoint(9, 5, "#$");
    // The A takes the last cell of the bottom row, so the B has no cell left and is dropped.
    plot.AddPoint(9, 0, "AB");
    EXPECT_EQ(plot.GetText(), "^ Y 9\n"
                              "|o........*\n"
                              "|........*.\n"
                              "|.......*..\n"
                              "|......*...\n"
                              "|.....*...#\n"
                              "|$...+.....\n"
                              "|...*......\n"
                              "|..*.......\n"
                              "|.*........\n"
                              "|*........A\n"
                              "+----------> X\n"
                              "< X 0      9 >\n"
                              "V Y 0      Y ++ = 1, X ++ = 1\n");
}

TEST(TextPlotTest, EmptyCellsAreBlanksWithoutDotFill)
{
    TextPlot plot = SmallPlot(false);
    plot.AddPoint(0, 0, "x");
    const std::string text = plot.GetText();
    // A cell nobody drew on must come out as a blank, not as a zero byte inside the string.
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(Lines(text)[1], "|          ");
    EXPECT_EQ(Lines(text)[10], "|x         ");
}

TEST(TextPlotTest, APlotWithoutExtentIsDrawnOverZeroToOne)
{
    TextPlot plot;
    plot.SetDotFill(true);
    plot.AddPoint(5, 5, "*");
    const std::vector<std::string> lines = Lines(plot.GetText());
    // The default canvas is 80 x 25, plus four lines around it. Steps are counted between cells,
    // hence 1/24 and 1/79 below.
    ASSERT_EQ(lines.size(), 29u);
    EXPECT_EQ(lines[0], "^ Y 1");
    EXPECT_EQ(lines[1], "|" + std::string(80, '.'));
    EXPECT_EQ(lines[26], "+" + std::string(80, '-') + "> X");
    EXPECT_EQ(lines[27], "< X 0" + std::string(76, ' ') + "1 >");
    EXPECT_EQ(lines[28], "V Y 0      Y ++ = 0.0416667, X ++ = 0.0126582");
    // A single point spans no range, so 0 to 1 is used and the point at 5, 5 falls outside.
    EXPECT_EQ(Canvas(plot.GetText()).find('*'), std::string::npos);
}

TEST(TextPlotTest, LinesAreClippedToTheRanges)
{
    struct Case
    {
        const char* name;
        double x1, y1, x2, y2;
        size_t cells;
    };
    // The cell counts follow from one cell per unit: from x = 4 to the edge at 9 there are 6. The
    // steep line rises 9 per unit of x and must still fill each of the 10 rows once, without gaps.
    const Case cases[] = {
        {"across the whole width", 0, 4, 9, 4, 10},
        {"cut at both edges", -9, 4, 18, 4, 10},
        {"cut at one edge", 4, 4, 20, 4, 6},
        {"wholly outside", 10, 10, 20, 20, 0},
        {"parallel outside", 0, 12, 9, 12, 0},
        {"steep and cut", 0, -9, 3, 18, 10},
        {"of length 0", 3, 3, 3, 3, 1},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        TextPlot plot = SmallPlot(true);
        plot.AddLine(each.x1, each.y1, each.x2, each.y2, "*");
        const std::string canvas = Canvas(plot.GetText());
        EXPECT_EQ(static_cast<size_t>(std::count(canvas.begin(), canvas.end(), '*')), each.cells);
    }

    // With automatic scaling, a horizontal line over 0 to 10 in 11 columns takes every one of them.
    TextPlot plot;
    plot.SetSize(11, 10);
    plot.AddLine(0, 0, 10, 0, "*");
    const std::vector<std::string> lines = Lines(plot.GetText());
    EXPECT_EQ(lines[10], "|***********");
}

TEST(TextPlotTest, SizeIsClampedAsUnsignedNumbers)
{
    struct Case
    {
        int32_t width, height;
        size_t expectedWidth, expectedHeight;
    };
    // Width is held to 10 to 250 and height to 10 to 100. Read as unsigned, -1 is a huge number
    // and gives the upper limit, not the lower.
    const Case cases[] = {
        {5, 500, 10, 100}, {-1, -1, 250, 100}, {300, 9, 250, 10}, {100, 32, 100, 32}, {10, 100, 10, 100},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.width) + " x " + std::to_string(each.height));
        TextPlot plot;
        plot.SetSize(each.width, each.height);
        const std::vector<std::string> lines = Lines(plot.GetText());
        EXPECT_EQ(lines.size(), each.expectedHeight + 4);
        EXPECT_EQ(lines[1].size(), each.expectedWidth + 1);
    }
}

TEST(TextPlotTest, TheNumbersKeepAGapOfAtLeastOneBlankAndEveryChangeRendersAnew)
{
    TextPlot plot = SmallPlot(true);
    plot.SetXRange(-123456, 1234567);
    plot.SetYRange(-0.5, 0.25);
    plot.SetXLabel('T');
    plot.SetYLabel('Q');
    const std::vector<std::string> lines = Lines(plot.GetText());
    EXPECT_EQ(lines[0], "^ Q 0.25");
    EXPECT_EQ(lines[11], "+----------> T");
    // The two numbers need more room than the 10 columns offer, so this line grows past the canvas
    // instead of cutting a number.
    EXPECT_EQ(lines[12], "< T -123456 1.23457e+06 >");
    EXPECT_EQ(lines[13], "V Q -0.5      Q ++ = 0.0833333, T ++ = 150891");

    const std::string before = plot.GetText();
    EXPECT_EQ(plot.GetText(), before);
    plot.AddPoint(0, 0, "*");
    // The text has been fetched before, so a rendering kept from then must not be returned after a
    // change.
    EXPECT_NE(plot.GetText(), before);
}
