#pragma once

#include "DriverBase.h"

// A driver whose twelve operations are the bios operations of DriverBase, run on the caller's thread.
// Simulated drivers derive from it and replace the operations they simulate. Its operations run on the
// calling thread and take no lock: the driver's user makes the calls one at a time.
class BiosDriver : public DriverBase
{
public:
    BiosDriver(const char* name, uint32_t parameter);
    ~BiosDriver() override;

    int32_t DriverInit() override;
    int32_t DeviceClass(bool wait) override;
    int32_t DeviceInfo(TagList* tags, bool wait) override;
    int32_t UnitInfo(uint32_t unit, TagList* tags, bool wait) override;
    int32_t OpenUnit(uint32_t unit, uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord,
                     bool wait) override;
    int32_t StartUnit(uint32_t unit, bool wait) override;
    int32_t StopUnit(uint32_t unit, bool wait) override;
    int32_t GetConfig(uint32_t unit, TagList* tags, bool wait) override;
    int32_t SetConfig(uint32_t unit, TagList* tags, bool wait) override;
    int32_t Write(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) override;
    int32_t Read(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) override;
    int32_t SimulateInterrupt(uint32_t unit, bool wait) override;
};
