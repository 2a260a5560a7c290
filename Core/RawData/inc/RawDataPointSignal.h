#pragma once

#include <cstdint>

#include "RawDataDataSignal.h"

class RawDataTimeStamp;

// The points of a signal source on their way through the raw-data timer to the manager. Only the
// thread that holds it touches it: its maker until it is sent, then its receiver.
//
// A signal that comes back to its maker (return pid) brings the points the manager is done with; kept
// for refilling, they carry the next points of the signal, so that a signal sent again and again takes
// no allocation once it has carried as many points as it carries at most.
class RawDataPointSignal : public RawDataDataSignal
{
    TYPED_OBJECT(RawDataPointSignal)

public:
    RawDataPointSignal();
    ~RawDataPointSignal() override;

    // Appends a RawDataPointInt32 of the source with its own copy of the stamp: a kept one refilled
    // where there is one.
    void AddInt32Point(uint16_t source, const RawDataTimeStamp& stamp, int32_t value);
    // The items in the list (the points given back) are kept for refilling; the list is empty after.
    void KeepItemsForRefill();
    size_t KeptForRefill() const { return kept.size(); }

private:
    ItemList kept;
};
