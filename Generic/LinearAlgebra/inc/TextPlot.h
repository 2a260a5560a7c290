#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An x-y diagram drawn as text for the trace: points and line segments in a character canvas, framed by
// axes and scale lines. Every change marks the plot dirty; GetText renders it again only then. An object
// is used by one thread at a time.
class TextPlot
{
public:
    void AddPoint(double x, double y, const std::string& marker);
    void AddLine(double x1, double y1, double x2, double y2, const std::string& marker);
    // The canvas in characters: width within 10 to 250, height within 10 to 100, both compared as
    // unsigned numbers (a negative value gives the upper limit).
    void SetSize(int32_t width, int32_t height);
    // Automatic scaling takes each range from the data; without it the range set below is used.
    void SetAutoScaleX(bool on);
    void SetAutoScaleY(bool on);
    // With dot fill every empty cell shows "."; without it, a blank.
    void SetDotFill(bool on);
    void SetXRange(double min, double max);
    void SetYRange(double min, double max);
    void SetXLabel(char label);
    void SetYLabel(char label);

    // The rendered text, each line ended by a line feed.
    std::string GetText();

private:
    struct Range
    {
        double min;
        double max;
    };
    struct Line
    {
        double x1;
        double y1;
        double x2;
        double y2;
        std::string marker;
    };
    struct Point
    {
        double x;
        double y;
        std::string marker;
    };

    void render();
    // The ranges to draw over: from the data or as set, and 0 to 1 where one has no extent.
    void scale(Range& xRange, Range& yRange) const;
    void plotLine(std::string& canvas, const Line& line, const Range& xRange, const Range& yRange) const;
    void plot(std::string& canvas, double x, double y, const std::string& marker) const;

    Range mXRange{0.0, 1.0};
    Range mYRange{1.0, 1.0};
    int32_t mWidth = 80;
    int32_t mHeight = 25;
    bool mAutoScaleX = true;
    bool mAutoScaleY = true;
    bool mDotFill = false;
    char mXLabel = 'X';
    char mYLabel = 'Y';
    std::vector<Point> mPoints;
    std::vector<Line> mLines;
    bool mDirty = true;
    double mXOffset = 0.0;
    double mYOffset = 0.0;
    double mXScale = 1.0;
    double mYScale = 1.0;
    std::string mText;
};
