#include "FPGASimulDriver.h"

#include "Assertion.h"

#include <atomic>

namespace
{
const FPGADriver::FpgaInfo SIMULATION_INFO = {"Simul", "Simul", "Simul"};
}

FPGASimulDriver::FPGASimulDriver()
    : FPGADriver(SIMULATION_INFO),
      fpga1(zeroedWindow()),
      fpga2(zeroedWindow())
{
}

FPGASimulDriver::Window FPGASimulDriver::zeroedWindow()
{
    return Window(static_cast<uint32_t*>(ZeroedPages::Allocate(WINDOW_SIZE)), ZeroedPages::Deleter{WINDOW_SIZE});
}

FPGASimulDriver::~FPGASimulDriver() = default;

void* FPGASimulDriver::locate(uint32_t address, uint32_t width)
{
    uint32_t* window = nullptr;
    uint32_t offset = 0;
    if (address - FPGA1_BASE <= WINDOW_SIZE - width)
    {
        window = fpga1.get();
        offset = address - FPGA1_BASE;
    }
    else if (address - FPGA2_BASE <= WINDOW_SIZE - width)
    {
        window = fpga2.get();
        offset = address - FPGA2_BASE;
    }
    if (window == nullptr || offset % width != 0)
    {
        PANIC("Invalid Address");
        return nullptr;
    }
    return reinterpret_cast<uint8_t*>(window) + offset;
}

uint16_t FPGASimulDriver::GetRegister16(uint32_t address)
{
    void* memory = locate(address, 2);
    return memory == nullptr ? 0 : std::atomic_ref<uint16_t>(*static_cast<uint16_t*>(memory)).load();
}

uint32_t FPGASimulDriver::GetRegister32(uint32_t address)
{
    void* memory = locate(address, 4);
    return memory == nullptr ? 0 : std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(memory)).load();
}

int32_t FPGASimulDriver::SetRegister(uint32_t address, uint16_t value)
{
    if (void* memory = locate(address, 2))
    {
        std::atomic_ref<uint16_t>(*static_cast<uint16_t*>(memory)).store(value);
    }
    return 1;
}

int32_t FPGASimulDriver::SetRegister32(uint32_t address, uint32_t value)
{
    if (void* memory = locate(address, 4))
    {
        std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(memory)).store(value);
    }
    return 1;
}

int32_t FPGASimulDriver::ModifyRegister32(uint32_t address, uint32_t clearMask, uint32_t setMask)
{
    if (void* memory = locate(address, 4))
    {
        std::atomic_ref<uint32_t> reg(*static_cast<uint32_t*>(memory));
        uint32_t old = reg.load();
        while (!reg.compare_exchange_weak(old, (old & ~clearMask) | setMask))
        {
        }
    }
    return 1;
}
