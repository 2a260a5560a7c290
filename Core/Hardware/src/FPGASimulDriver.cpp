#include "FPGASimulDriver.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "FPGASimulTimer.h"

#include <cstring>

namespace
{
const FPGADriver::FpgaInfo SIMULATION_INFO = {"Simul", "Simul", "Simul"};
const FPGADriver::FpgaDescriptor SIMULATION_DESCRIPTOR = {{0, 0}, &SIMULATION_INFO};

bool isScalarWidth(uint32_t width)
{
    return width == 1 || width == 2 || width == 4;
}
}  // namespace

FPGASimulDriver::FPGASimulDriver() : FPGADriver(SIMULATION_DESCRIPTOR)
{
    // The registers that the FPGA's logic presets, in the order the logic writes them.
    (void)SetRegister(0x40020034, 2);
    for (const uint32_t address : {0x40020038U, 0x40020030U})
        (void)SetRegister32(address, 0);
    (void)SetRegister32(0x4002002C, 0x1C);
    (void)SetRegister32(0x40020084, 0x3F);
    (void)SetRegister32(0x4000007A, 2);
    (void)SetRegister32(0x4000007A, 2);
    (void)SetRegister32(0x40000068, 0);
    (void)SetRegister32(0x4000006A, 0);
    for (const uint32_t address : {0x40020088U, 0x40020084U})
        for (const uint16_t bit : {0x20, 0x10, 0x08, 0x04})
            (void)OrToRegister(address, bit);
}

FPGASimulDriver::~FPGASimulDriver()
{
    stopSimulation();
}

void FPGASimulDriver::stopSimulation()
{
    if (timer != nullptr)
        timer->terminate();
    timer.reset();
}

int32_t FPGASimulDriver::DriverInit()
{
    // The step's process belongs to the calling core; a driver made outside a core (a test's) is
    // stepped by its caller.
    if (timer == nullptr && CoreConfiguration::Exists())
    {
        timer = std::make_unique<FPGASimulTimer>(*this);
        timer->Start();
    }
    return FPGADriver::DriverInit();
}

uint64_t FPGASimulDriver::load(uint32_t address, uint32_t width)
{
    const uint8_t* register_ = memory.locate(address, width);
    return register_ == nullptr ? 0 : FPGARegisterMemory::load(register_, width);
}

int32_t FPGASimulDriver::store(uint32_t address, uint64_t value, uint32_t width)
{
    uint8_t* register_ = memory.locate(address, width);
    if (register_ == nullptr)
        return 0;
    FPGARegisterMemory::store(register_, value, width);
    return 1;
}

int32_t FPGASimulDriver::Write(uint32_t, uint32_t address, void* buffer, uint32_t* length, bool)
{
    return setBlock(address, buffer, *length, 1);
}

int32_t FPGASimulDriver::Read(uint32_t, uint32_t address, void* buffer, uint32_t* length, bool)
{
    return getBlock(address, buffer, *length, 1);
}

int32_t FPGASimulDriver::OrBits(uint32_t address, uint32_t value, uint32_t width)
{
    uint8_t* register_ = memory.locate(address, width);
    if (register_ == nullptr)
        return 0;
    if (isScalarWidth(width))
        FPGARegisterMemory::orBits(register_, value, width);
    return 1;
}

int32_t FPGASimulDriver::AndBits(uint32_t address, uint32_t value, uint32_t width)
{
    uint8_t* register_ = memory.locate(address, width);
    if (register_ == nullptr)
        return 0;
    if (isScalarWidth(width))
        FPGARegisterMemory::andBits(register_, value, width);
    return 1;
}

int32_t FPGASimulDriver::SetRegisterWidth(uint32_t address, uint32_t value, uint8_t width)
{
    if (!isScalarWidth(width))
    {
        PANIC("FPGASimulDriver::SetRegisterWidth");
        return 0;
    }
    return store(address, value, width);
}

int32_t FPGASimulDriver::ModifyRegister32(uint32_t address, uint32_t clearMask, uint32_t setMask)
{
    uint8_t* register_ = memory.locate(address, 4);
    if (register_ == nullptr)
        return 0;
    FPGARegisterMemory::modify32(register_, clearMask, setMask);
    return 1;
}

int32_t FPGASimulDriver::getBlock(uint32_t address, void* values, uint32_t count, uint32_t width)
{
    const uint8_t* registers = memory.locate(address, uint64_t{count} * width);
    if (registers == nullptr)
        return 0;
    auto* out = static_cast<uint8_t*>(values);
    for (uint32_t index = 0; index < count; ++index)
    {
        const uint64_t value = FPGARegisterMemory::load(registers + index * width, width);
        std::memcpy(out + index * width, &value, width);
    }
    return 1;
}

int32_t FPGASimulDriver::setBlock(uint32_t address, const void* values, uint32_t count, uint32_t width)
{
    uint8_t* registers = memory.locate(address, uint64_t{count} * width);
    if (registers == nullptr)
        return 0;
    const auto* in = static_cast<const uint8_t*>(values);
    for (uint32_t index = 0; index < count; ++index)
    {
        uint64_t value = 0;
        std::memcpy(&value, in + index * width, width);
        FPGARegisterMemory::store(registers + index * width, value, width);
    }
    return 1;
}

int32_t FPGASimulDriver::GetRegisterBytes(uint32_t address, uint8_t* buffer, uint32_t count)
{
    return getBlock(address, buffer, count, 1);
}

int32_t FPGASimulDriver::GetRegisterBlock16(uint32_t address, uint16_t* values, uint32_t count)
{
    return getBlock(address, values, count, 2);
}

int32_t FPGASimulDriver::GetRegisterBlock32(uint32_t address, uint32_t* values, uint32_t count)
{
    return getBlock(address, values, count, 4);
}

int32_t FPGASimulDriver::GetRegisterBlock64(uint32_t address, uint64_t* values, uint32_t count)
{
    return getBlock(address, values, count, 8);
}

int32_t FPGASimulDriver::SetRegister(uint32_t address, uint8_t* buffer, uint32_t count)
{
    return setBlock(address, buffer, count, 1);
}

int32_t FPGASimulDriver::SetRegisterBlock16(uint32_t address, uint16_t* values, uint32_t count)
{
    return setBlock(address, values, count, 2);
}

int32_t FPGASimulDriver::SetRegisterBlock32(uint32_t address, uint32_t* values, uint32_t count)
{
    return setBlock(address, values, count, 4);
}

int32_t FPGASimulDriver::SetRegisterBlock64(uint32_t address, uint64_t* values, uint32_t count)
{
    return setBlock(address, values, count, 8);
}
