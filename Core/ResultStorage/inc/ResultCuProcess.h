#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "CuProcess.h"
#include "SignalHandle.h"

class AllocCuSig;
class ResultCu;

// The command-unit process of one result source: its unit type carries the source's name, and a
// controller reads the source's stored records through a unit of it. An allocation opens read access
// at "ResultDataSignalProcess" and waits for its answer, serving the process's other signals meanwhile
// (other allocations wait for their turn); the unit is refused when the result process refuses.
//
// Runs on its own thread; other threads only make, start and end it.
class ResultCuProcess : public CuProcess
{
public:
    // The source's name is the unit type's name.
    ResultCuProcess(const char* processName, const std::string& cuName, uint8_t bufferCount, uint16_t bufferSize,
                    uint8_t maxCus, uint8_t maxCusPerController);
    // Ends the process first: an allocation may be waiting in its handler.
    ~ResultCuProcess() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: finds "ResultDataSignalProcess", then registers the unit type.
    void DefaultInitHandler(InitSignal* signal) override;
    // The unit of an accepted allocation, once the result process has opened its read access.
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;
    // The kind of unit this process makes.
    virtual ResultCu* CreateCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize);

    const std::string& GetSourceName() const { return sourceName; }
    // The pid of "ResultDataSignalProcess"; -1 until INIT phase 1 (and when the core has none).
    int32_t GetResultProcess() const { return resultProcess; }

private:
    // Opens the unit's read access and waits for the answer: 0 when opened.
    int32_t OpenAtResultProcess(int32_t controllerId, uint32_t socketId);
    // An answer to an open whose wait had ended: an opened access is closed again.
    void LateOpenAnswer(SigBase* signal);

    // The allocation being handled: an end of the process during its wait frees it.
    SignalHandle<AllocCuSig> allocation;
    int32_t resultProcess = -1;
    std::string sourceName;
    uint8_t bufferCount;
    uint16_t bufferSize;
};
