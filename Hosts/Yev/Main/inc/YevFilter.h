#pragma once

#include "RawDataTimeStamp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MovingAverageCascade;

// The input filter of the interface box: 18 moving averages of growing length in a chain. The peak width
// (-1 to 7) selects the stage whose output is taken and how much the recorded raw data is thinned out.
// Every output carries the stamp of the input sample at the centre of the averaging, so that peak times
// stay true to the input. A new peak width changes only the tap and the thinning; the chain keeps its
// contents.
//
// Used by one thread only.
class YevFilter
{
public:
    using Stamp = std::optional<RawDataTimeStamp>;

    YevFilter();
    virtual ~YevFilter();

    // A width outside -1 to 7 is a programming error (the command's syntax keeps such values out).
    void setPeakWidth(int8_t width);
    int8_t peakWidth() const { return width; }
    uint8_t rawDecimation() const { return decimation; }

    void feed(double sample, const Stamp& stamp);
    // The selected stage's mean and stamp when it has a new output.
    bool output(double& value, Stamp& stamp) const;
    // The same, on every D-th fed sample only.
    bool rawOutput(double& value, Stamp& stamp) const;

private:
    std::unique_ptr<MovingAverageCascade> cascade;
    int8_t width = 0;
    uint8_t outputStage = 3;
    uint8_t decimation = 1;
    uint8_t sampleCounter = 0;
    std::vector<double> input;
};
