#pragma once

#include "ResultCuProcess.h"

// The command-unit process "RawDataStorageProcess" under which controllers open "RAWD" result units
// to read the stored raw data: 10 buffers of 4380 bytes per unit, at most 3 units and 1 per
// controller. It answers the "RESULT:" commands through the unit of the sending controller. Runs on
// its own thread; the raw-data group makes, starts and ends it.
class RawDataStorageProcess : public ResultCuProcess
{
public:
    RawDataStorageProcess();

    void sigHandler(SigBase* signal) override;
    ResultCu* CreateCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;
};
