/*
 * Keeps one slope-and-threshold detector together with the parameters last given to it, so that
 * they can be read back later. setParameters stores and loads them in one step; process feeds the
 * samples.
 */
#include "PeakAlgorithm.h"

#include "SlopeThresholdDetector.h"

PeakAlgorithm::PeakAlgorithm(const std::string& name, DiagBuffer* buffer)
    : detector(std::make_unique<SlopeThresholdDetector>(name, buffer))
{
    setParameters(parameters.mode, parameters.threshold, parameters.upperThreshold, parameters.upSlope,
                  parameters.downSlope, parameters.timeout, parameters.timeoutMode);
}

PeakAlgorithm::~PeakAlgorithm() = default;

void PeakAlgorithm::setParameters(int32_t mode, double threshold, double upperThreshold, double upSlope,
                                  double downSlope, int64_t timeout, int32_t timeoutMode)
{
    parameters = {mode, threshold, upperThreshold, upSlope, downSlope, timeout, timeoutMode};
    detector->init_peak(mode, upSlope, downSlope, threshold, upperThreshold, timeout, timeoutMode);
}

PeakOutcome PeakAlgorithm::process(double value, int64_t time)
{
    // The detector runs in mode 0 too, so its previous sample stays current; the event is just not
    // returned.
    const PeakOutcome outcome = detector->process(value, time);
    return parameters.mode == 0 ? PeakOutcome{} : outcome;
}
