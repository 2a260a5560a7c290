/*
 * Draws points and lines as a character grid with axis labels and ranges. Adding data or changing
 * a setting only stores it and marks the text stale; the next GetText renders it anew, and later
 * calls return the stored text until something changes. A render first fixes the ranges, then
 * derives offsets and scales in cells per data unit, and only then draws the lines and finally the
 * points, since the drawing methods map data to cells through those members.
 */
#include "TextPlot.h"

#include "DefaultFloatText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Narrows [t0, t1] to the part of a line (start c, change d along t from 0 to 1) that lies within
// [min, max]; false when a line parallel to the axis lies outside it.
bool ClipAxis(double c, double d, double min, double max, double& t0, double& t1)
{
    // A zero d would divide by zero below; the line then keeps its whole t interval or misses the
    // range altogether.
    if (d == 0.0)
    {
        return min <= c && c <= max;
    }
    const double atMin = (min - c) / d;
    const double atMax = (max - c) / d;
    // A negative d swaps the two crossings, hence the inner min and max. With c = 0, d = 10 and a
    // range of 2 to 5, t narrows to 0.2 to 0.5. The interval can come out empty (t0 > t1) with
    // true returned, so the caller checks for that.
    t0 = std::max(t0, std::min(atMin, atMax));
    t1 = std::min(t1, std::max(atMin, atMax));
    return true;
}
} // namespace

void TextPlot::AddPoint(double x, double y, const std::string& marker)
{
    mPoints.push_back({x, y, marker});
    mDirty = true;
}

void TextPlot::AddLine(double x1, double y1, double x2, double y2, const std::string& marker)
{
    mLines.push_back({x1, y1, x2, y2, marker});
    mDirty = true;
}

void TextPlot::SetSize(int32_t width, int32_t height)
{
    // The unsigned conversion wraps a negative size to a huge number, so -1 becomes 250 columns,
    // while 0 becomes 10.
    mWidth = static_cast<int32_t>(std::clamp(static_cast<uint32_t>(width), 10u, 250u));
    mHeight = static_cast<int32_t>(std::clamp(static_cast<uint32_t>(height), 10u, 100u));
    mDirty = true;
}

void TextPlot::SetAutoScaleX(bool on)
{
    mAutoScaleX = on;
    mDirty = true;
}

void TextPlot::SetAutoScaleY(bool on)
{
    mAutoScaleY = on;
    mDirty = true;
}

void TextPlot::SetDotFill(bool on)
{
    mDotFill = on;
    mDirty = true;
}

void TextPlot::SetXRange(double min, double max)
{
    mXRange = {min, max};
    mDirty = true;
}

void TextPlot::SetYRange(double min, double max)
{
    mYRange = {min, max};
    mDirty = true;
}

void TextPlot::SetXLabel(char label)
{
    mXLabel = label;
    mDirty = true;
}

void TextPlot::SetYLabel(char label)
{
    mYLabel = label;
    mDirty = true;
}

std::string TextPlot::GetText()
{
    if (mDirty)
    {
        render();
    }
    return mText;
}

void TextPlot::scale(Range& xRange, Range& yRange) const
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Inverted infinite ranges let the first value set both ends; an auto-scaled axis without data
    // stays inverted and ends up as 0 to 1 below.
    xRange = {infinity, -infinity};
    yRange = {infinity, -infinity};
    const auto widen = [&](double x, double y) {
        xRange = {std::min(xRange.min, x), std::max(xRange.max, x)};
        yRange = {std::min(yRange.min, y), std::max(yRange.max, y)};
    };
    for (const Point& point : mPoints)
    {
        widen(point.x, point.y);
    }
    for (const Line& line : mLines)
    {
        widen(line.x1, line.y1);
        widen(line.x2, line.y2);
    }
    if (!mAutoScaleX)
    {
        xRange = mXRange;
    }
    if (!mAutoScaleY)
    {
        yRange = mYRange;
    }
    // Written as a negation so that a NaN limit fails too. Equal limits, such as 5 to 5 from one
    // point, would divide by zero in render.
    if (!(xRange.max > xRange.min))
    {
        xRange = {0.0, 1.0};
    }
    if (!(yRange.max > yRange.min))
    {
        yRange = {0.0, 1.0};
    }
}

void TextPlot::render()
{
    mDirty = false;
    // Empty cells are blanks without dot fill: a trace line ends at a zero byte.
    std::string canvas(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), mDotFill ? '.' : ' ');
    Range xRange{};
    Range yRange{};
    scale(xRange, yRange);
    mXOffset = xRange.min;
    // One less than the width, so both ends of the range fall on a column: width 11 and range 0 to
    // 5 give scale 2, and x = 5 lands in column 10, the last.
    mXScale = (mWidth - 1) / (xRange.max - xRange.min);
    mYOffset = yRange.min;
    mYScale = (mHeight - 1) / (yRange.max - yRange.min);
    for (const Line& line : mLines)
    {
        plotLine(canvas, line, xRange, yRange);
    }
    // Points come last, so they cover the lines.
    for (const Point& point : mPoints)
    {
        plot(canvas, point.x, point.y, point.marker);
    }

    const size_t width = static_cast<size_t>(mWidth);
    mText = std::string("^ ") + mYLabel + " " + DefaultFloatText(yRange.max) + "\n";
    for (size_t row = 0; row < static_cast<size_t>(mHeight); ++row)
    {
        mText += "|";
        mText.append(canvas, row * width, width);
        mText += "\n";
    }
    mText += "+" + std::string(width, '-') + "> " + mXLabel + "\n";
    const std::string xMin = DefaultFloatText(xRange.min);
    const std::string xMax = DefaultFloatText(xRange.max);
    // At least one blank: a negative count cast to size_t would be enormous.
    const int gap = std::max(mWidth - static_cast<int>(xMin.size()) - static_cast<int>(xMax.size()) - 2, 1);
    mText += std::string("< ") + mXLabel + " " + xMin + std::string(static_cast<size_t>(gap), ' ') + xMax + " >\n";
    mText += std::string("V ") + mYLabel + " " + DefaultFloatText(yRange.min) + "      " + mYLabel + " ++ = " +
             DefaultFloatText(1.0 / mYScale) + ", " + mXLabel + " ++ = " + DefaultFloatText(1.0 / mXScale) + "\n";
}

void TextPlot::plotLine(std::string& canvas, const Line& line, const Range& xRange, const Range& yRange) const
{
    const double dx = line.x2 - line.x1;
    const double dy = line.y2 - line.y1;
    // Without this a line of zero length would make step infinite.
    if (dx == 0.0 && dy == 0.0)
    {
        plot(canvas, line.x1, line.y1, line.marker);
        return;
    }
    double t0 = 0.0;
    double t1 = 1.0;
    if (!ClipAxis(line.x1, dx, xRange.min, xRange.max, t0, t1) ||
        !ClipAxis(line.y1, dy, yRange.min, yRange.max, t0, t1) || t0 > t1)
    {
        return;
    }
    // One cell along the longer screen axis per position.
    const double step = 1.0 / std::max(std::fabs(dx) * mXScale, std::fabs(dy) * mYScale);
    // The walk covers only the clipped stretch, both ends included: 8 cells give step 0.125 and 9
    // positions.
    const double count = std::floor((t1 - t0) / step + 0.5) + 1.0;
    // A line with an infinite or undefined end has no positions to draw (and no end to its walk).
    if (!std::isfinite(count))
    {
        return;
    }
    for (double i = 0.0; i < count; ++i)
    {
        const double t = t0 + i * step;
        plot(canvas, line.x1 + t * dx, line.y1 + t * dy, line.marker);
    }
}

void TextPlot::plot(std::string& canvas, double x, double y, const std::string& marker) const
{
    const double column = std::floor((x - mXOffset) * mXScale + 0.5);
    // Row 0 is the lowest y, but the canvas begins with the top row, so the start index below
    // flips the row.
    const double row = std::floor((y - mYOffset) * mYScale + 0.5);
    // The test runs on doubles before the casts, and its negated form also drops NaN.
    if (!(column >= 0.0 && column < mWidth && row >= 0.0 && row < mHeight))
    {
        return;
    }
    // A longer marker runs on into the following cells and rows; what passes the canvas's end is added
    // to it but never shown.
    const size_t start = static_cast<size_t>(mHeight - 1 - static_cast<int32_t>(row)) * static_cast<size_t>(mWidth) +
                         static_cast<size_t>(column);
    canvas.replace(start, marker.size(), marker);
}
