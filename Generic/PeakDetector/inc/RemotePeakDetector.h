#pragma once

#include <cstdint>

#include "Rational.h"

class PeakAlgorithm;
class PeakDetDataSig;

// One client connection of the remote peak detector: its service ("PeakDetection" 1,
// "PeakDetection_2" 2, any other name 0), whether it wants events, the conversion of its parameters
// into the detector's units (absorbance units, raw-data ticks) and of event times into milliseconds.
// Used by the detector's process only.
class RemotePeakDetector
{
public:
    RemotePeakDetector(int32_t remoteHandler, uint16_t rsid, int32_t serviceIndex, const Rational& timeBase);
    virtual ~RemotePeakDetector();

    // Configures the shared detector with the message's parameters (mode 4 and, on "PeakDetection_2",
    // mode 0 change nothing), with the time-out mode of the client's service.
    void ReceiveParameter(PeakAlgorithm& detector, const PeakDetDataSig& message);
    // Sends the event to the client through the remote handler, unless it is none or the client of
    // "PeakDetection" is inactive or the signal is not the primary one.
    void sendEvent(int32_t signalId, bool isPrimary, int32_t event, int64_t eventTime) const;

    bool isActive() const { return active; }
    int32_t getServiceIndex() const { return serviceIndex; }

private:
    int32_t remoteHandler;
    uint16_t rsid;
    int32_t serviceIndex;
    Rational timeBase;
    bool active = true;
};
