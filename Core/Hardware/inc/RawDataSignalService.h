#pragma once

#include "Rational.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class RawDataItem;
class RawDataTimeStamp;
class RawDataVariantSource;

// What the hardware services send as raw data, provided by the raw-data subsystem: source descriptions
// for the raw-data manager, 32-bit points and the signal that carries them through the raw-data timer, the
// registration of a source with that timer.
// Slot: ServiceSlot<RawDataSignalService>. Any thread may call it; the points it makes belong to the
// caller until they are handed back to sendPoints.
class RawDataSignalService
{
public:
    // One source of 32-bit values (data type 6), equidistant.
    struct Source
    {
        uint16_t number = 0;
        std::string name;
        // The name replaces the one announced before (a new announcement of the source).
        bool modifyName = false;
        Rational countsPerUnit{1};
        std::string unit;
        // Seconds per tick of the source.
        Rational timeBase{1};
        // Ticks of the time base between two values; 0: the interval below.
        int32_t intervalTicks = 0;
        Rational interval{1};
        // Inactive: invisible until switched on, with no stop receiver.
        bool initiallyActive = true;
    };

    // Registers the calling process with the raw-data timer timerPid for the run's start and stop signals.
    virtual void registerWithTimer(int32_t timerPid) = 0;
    // Sends the description in a point-info signal to receiver.
    virtual void announce(const Source& source, int32_t receiver) = 0;
    // A point of source worth raw times scale, rounded to the nearest integer (halves away from 0).
    virtual RawDataItem* makeScaledInt32Point(uint16_t source, int32_t raw, const Rational& scale) = 0;
    // A point of source worth numerator times value over denominator, truncated toward 0.
    virtual RawDataItem* makeScaledDoublePoint(uint16_t source, double value, const Rational& scale) = 0;
    // Sends the points in one point signal, forwarded to forwardPid, to receiver; takes them and empties
    // the list.
    virtual void sendPoints(std::vector<RawDataItem*>& points, int32_t forwardPid, int32_t receiver) = 0;
    // Sends 32-bit points (source, value), each with a copy of stamp, in one point signal to receiver.
    virtual void sendStampedPoints(const RawDataTimeStamp& stamp, const std::vector<std::pair<uint16_t, int32_t>>& points,
                                   int32_t receiver) = 0;
    // A new source of variant data for the caller, announced to the manager, its points sent through the
    // timer.
    virtual RawDataVariantSource* makeVariantSource(uint16_t source, const std::string& name, int32_t timerPid,
                                                    int32_t managerPid, const Rational& interval) = 0;

protected:
    ~RawDataSignalService() = default;
};
