#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PeakEvent.h"

class DiagBuffer;
class SlopeThresholdDetector;

// The peak algorithm: keeps its parameters as they were given and runs them in its detection engine.
// Mode 0 off (the engine still runs threshold-only, but no event is returned), 1 threshold only, 2 slope
// and threshold, 3 slope only; time-out mode 1 ends a peak at its time-out, 2 reports the time-out once
// and swallows the real end. Used by one thread; it allocates nothing per sample.
class PeakAlgorithm
{
public:
    struct Parameters
    {
        int32_t mode = 0;
        double threshold = 0.005;
        double upperThreshold = 3.0;
        double upSlope = 0.005;
        double downSlope = -0.005;
        int64_t timeout = 0;
        int32_t timeoutMode = 1;
    };

    // The engine enters its events into buffer (not owned; may be none) under name.
    PeakAlgorithm(const std::string& name, DiagBuffer* buffer);
    virtual ~PeakAlgorithm();

    void setParameters(int32_t mode, double threshold, double upperThreshold, double upSlope, double downSlope,
                       int64_t timeout, int32_t timeoutMode);
    const Parameters& getParameters() const { return parameters; }
    PeakOutcome process(double value, int64_t time);

private:
    std::unique_ptr<SlopeThresholdDetector> detector;
    Parameters parameters;
};
