#include "BiosDriver.h"

BiosDriver::BiosDriver(const char* name, uint32_t parameter) : DriverBase(name, parameter) {}

BiosDriver::~BiosDriver() = default;

int32_t BiosDriver::DriverInit()
{
    return biosInit();
}

int32_t BiosDriver::DeviceClass(bool)
{
    return biosDeviceClass();
}

int32_t BiosDriver::DeviceInfo(TagList* tags, bool)
{
    return biosDeviceInfo(tags);
}

int32_t BiosDriver::UnitInfo(uint32_t unit, TagList* tags, bool)
{
    return biosUnitInfo(unit, tags);
}

int32_t BiosDriver::OpenUnit(uint32_t unit, uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord, bool)
{
    return biosOpen(unit, openWord, peripheral, furtherWord);
}

int32_t BiosDriver::StartUnit(uint32_t unit, bool)
{
    return biosStart(unit);
}

int32_t BiosDriver::StopUnit(uint32_t unit, bool)
{
    return biosStop(unit);
}

int32_t BiosDriver::GetConfig(uint32_t unit, TagList* tags, bool)
{
    return biosGetConfig(unit, tags);
}

int32_t BiosDriver::SetConfig(uint32_t unit, TagList* tags, bool)
{
    return biosSetConfig(unit, tags);
}

int32_t BiosDriver::Write(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool)
{
    return biosWrite(unit, word, buffer, length);
}

int32_t BiosDriver::Read(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool)
{
    return biosRead(unit, word, buffer, length);
}

int32_t BiosDriver::SimulateInterrupt(uint32_t unit, bool)
{
    return biosSimulateInterrupt(unit);
}
