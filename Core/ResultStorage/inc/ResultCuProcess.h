#pragma once

#include <cstdint>
#include <string>

#include "CuProcess.h"

// The command-unit process of one result source: its unit type carries the source's name, and a
// controller reads the source's stored records through a unit of it. In this form no result process
// serves a source's records to a unit yet, so every allocation is refused (the controller hears it
// through the refused request) and a record for a unit is deleted.
//
// Runs on its own thread; other threads only make, start and end it.
class ResultCuProcess : public CuProcess
{
public:
    // The source's name is the unit type's name.
    ResultCuProcess(const char* processName, const std::string& cuName, uint8_t bufferCount, uint16_t bufferSize,
                    uint8_t maxCus, uint8_t maxCusPerController);

    void sigHandler(SigBase* signal) override;
    // Phase 1: finds "ResultDataSignalProcess", then registers the unit type.
    void DefaultInitHandler(InitSignal* signal) override;
    // No unit: the allocation is refused.
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;

    const std::string& GetSourceName() const { return sourceName; }
    // The pid of "ResultDataSignalProcess"; -1 until INIT phase 1 (and when the core has none).
    int32_t GetResultProcess() const { return resultProcess; }

private:
    int32_t resultProcess = -1;
    std::string sourceName;
};
