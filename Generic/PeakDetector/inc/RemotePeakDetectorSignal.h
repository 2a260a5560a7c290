#pragma once

#include <cstdint>
#include <map>

#include "RawDataTimeStamp.h"
#include "SigBase.h"

// The samples of the detector signals at one raw-data instant, for the remote peak detector: a value
// (absorbance units) per signal id and the instant's time stamp. Only the process that holds it touches
// it.
class RemotePeakDetectorSignal : public SigBase
{
    TYPED_OBJECT(RemotePeakDetectorSignal)

public:
    struct Point
    {
        bool found = false;
        double value = 0.0;
        // The run time in raw-data ticks; -1 outside a run.
        int64_t time = -1;
    };

    explicit RemotePeakDetectorSignal(const RawDataTimeStamp& stamp);
    ~RemotePeakDetectorSignal() override;

    // Replaces the value of the signal id when it has one.
    void setValue(int32_t signalId, double value);
    Point getPoint(int32_t signalId) const;

private:
    RawDataTimeStamp stamp;
    std::map<int32_t, double> values;
};
