#pragma once

#include <cstdint>
#include <string>

#include "FractionCollectionExternalTriggerSource.h"

class PeakDetectorParamsComplete;

// A remote peak detector as an external trigger source, under the socket of its connection: its begin
// and end of peak events become begin and pre-end triggers, and it is sent the peak-detection parameters
// of the sets that name it. Used on the thread of its device's process.
class FractionCollectionPeakDetector : public FractionCollectionExternalTriggerSource
{
    TYPED_OBJECT(FractionCollectionPeakDetector)

public:
    static constexpr int32_t EVENT_BEGIN_OF_PEAK = 6;

    FractionCollectionPeakDetector(int32_t targetPid, uint16_t key, int32_t kind, const std::string& name);

    // runTime in milliseconds of run time.
    void eventFromRemotePeakDetector(int32_t signal, int32_t runTime, int32_t event);
    // The set's signal and peak-detection parameters to the detector (nothing without a connection).
    void sendParameterToRemotePeakDetector(const PeakDetectorParamsComplete& parameters) const;

    int32_t getLastBeginOfPeak() const { return lastBeginOfPeak; }
    int32_t getLastEndOfPeak() const { return lastEndOfPeak; }
    void resetPeakTimes();

private:
    int32_t lastBeginOfPeak = 0;
    int32_t lastEndOfPeak = 0;
};
