#pragma once

#include "ResultCuProcess.h"

// The command-unit process "RawDataStorageProcess" under which controllers open "RAWD" result units
// to read the stored raw data: 10 buffers of 4380 bytes per unit, at most 3 units and 1 per
// controller. Runs on its own thread; the raw-data group makes, starts and ends it.
class RawDataStorageProcess : public ResultCuProcess
{
public:
    RawDataStorageProcess();
};
