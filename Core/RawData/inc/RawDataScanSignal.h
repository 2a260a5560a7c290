#pragma once

#include "RawDataDataSignal.h"

// The points of a scan source on their way through the raw-data timer to the manager. Only the thread
// that holds it touches it.
class RawDataScanSignal : public RawDataDataSignal
{
    TYPED_OBJECT(RawDataScanSignal)

public:
    RawDataScanSignal();
};
