#pragma once

#include "RawDataInfoSignal.h"

// The description of a scan source on its way to the raw-data manager. Only the thread that holds it
// touches it.
class RawDataScanInfoSignal : public RawDataInfoSignal
{
    TYPED_OBJECT(RawDataScanInfoSignal)

public:
    RawDataScanInfoSignal();
};
