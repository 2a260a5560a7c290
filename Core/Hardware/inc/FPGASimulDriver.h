#pragma once

#include "FPGADriver.h"
#include "FPGARegisterMemory.h"

#include <cstdint>
#include <memory>

class FPGASimulTimer;

// The FPGA of this host: both FPGA windows as plain memory (FPGARegisterMemory), every register reading
// back what was last written, in the host's byte order, without the bus conversions or alignment checks
// of the board's driver. An access outside both windows, or running past a window's end, panics
// "Invalid Address" and then reads 0, changes nothing and answers 0. Its image's date, file and revision
// are all "Simul"; its attribute is 6.
//
// DriverInit starts "FPGASimulTimer", which runs SimulationStep every 4 ms: the part of the FPGA logic
// the firmware relies on (fan read-backs, the start bit of the diagnostic converter, four one-shot
// channels with their status registers, the status lamp and a periodic interrupt). Each register access
// is indivisible against the others, and so is each read-and-write-back of a register by the step.
class FPGASimulDriver : public FPGADriver
{
public:
    static constexpr uint32_t FPGA1_BASE = FPGARegisterMemory::FPGA1_BASE;
    static constexpr uint32_t FPGA2_BASE = FPGARegisterMemory::FPGA2_BASE;
    static constexpr uint32_t WINDOW_SIZE = FPGARegisterMemory::WINDOW_SIZE;
    static constexpr uint32_t STEP_PERIOD_MS = 4;

    FPGASimulDriver();
    ~FPGASimulDriver() override;

    // Starts the step's timer process in the calling core (none outside a core); 1.
    int32_t DriverInit() override;

    int32_t Write(uint32_t unit, uint32_t address, void* buffer, uint32_t* length, bool wait) override;
    int32_t Read(uint32_t unit, uint32_t address, void* buffer, uint32_t* length, bool wait) override;
    // Another width than 1, 2 or 4 does nothing.
    int32_t OrBits(uint32_t address, uint32_t value, uint32_t width) override;
    int32_t AndBits(uint32_t address, uint32_t value, uint32_t width) override;

    int32_t GetFpgaAttribute() override { return 6; }

    uint64_t GetRegister64(uint32_t address) override { return load(address, 8); }
    uint32_t GetRegister32(uint32_t address) override { return static_cast<uint32_t>(load(address, 4)); }
    uint16_t GetRegister16(uint32_t address) override { return static_cast<uint16_t>(load(address, 2)); }
    uint8_t GetRegister8(uint32_t address) override { return static_cast<uint8_t>(load(address, 1)); }

    // Another width than 1, 2 or 4 panics "FPGASimulDriver::SetRegisterWidth" and writes nothing.
    int32_t SetRegisterWidth(uint32_t address, uint32_t value, uint8_t width) override;
    int32_t SetRegister(uint32_t address, uint16_t value) override { return store(address, value, 2); }
    int32_t SetRegister32(uint32_t address, uint32_t value) override { return store(address, value, 4); }
    int32_t SetRegister64(uint32_t address, uint64_t value) override { return store(address, value, 8); }
    // The lower 16 bits in either area: the upper half of a 32-bit register keeps its value.
    int32_t SetRegisterLow16(uint32_t address, uint16_t value) override { return store(address, value, 2); }

    int32_t AndToRegister(uint32_t address, uint16_t mask) override { return AndBits(address, mask, 2); }
    int32_t OrToRegister(uint32_t address, uint16_t mask) override { return OrBits(address, mask, 2); }
    int32_t AndToRegister32(uint32_t address, uint32_t mask) override { return AndBits(address, mask, 4); }
    int32_t OrToRegister32(uint32_t address, uint32_t mask) override { return OrBits(address, mask, 4); }
    int32_t AndToRegisterLow16(uint32_t address, uint16_t mask) override { return AndBits(address, mask, 2); }
    int32_t OrToRegisterLow16(uint32_t address, uint16_t mask) override { return OrBits(address, mask, 2); }
    // One indivisible step.
    int32_t ModifyRegister32(uint32_t address, uint32_t clearMask, uint32_t setMask) override;

    // Block transfers element by element, each element indivisible; a block not wholly inside one window
    // transfers nothing.
    int32_t GetRegisterBytes(uint32_t address, uint8_t* buffer, uint32_t count) override;
    int32_t GetRegisterBlock16(uint32_t address, uint16_t* values, uint32_t count) override;
    int32_t GetRegisterBlock32(uint32_t address, uint32_t* values, uint32_t count) override;
    int32_t GetRegisterBlock64(uint32_t address, uint64_t* values, uint32_t count) override;
    // Any count of bytes.
    int32_t SetRegister(uint32_t address, uint8_t* buffer, uint32_t count) override;
    int32_t SetRegisterBlock16(uint32_t address, uint16_t* values, uint32_t count) override;
    int32_t SetRegisterBlock32(uint32_t address, uint32_t* values, uint32_t count) override;
    int32_t SetRegisterBlock64(uint32_t address, uint64_t* values, uint32_t count) override;
    using FPGADriver::GetRegisterBlock16;
    using FPGADriver::GetRegisterBlock32;
    using FPGADriver::GetRegisterBytes;
    using FPGADriver::SetRegister;
    using FPGADriver::SetRegisterBlock16;
    using FPGADriver::SetRegisterBlock32;

    // One step of the FPGA logic; runs on the timer's process (a test may call it). The interrupts it
    // requests run their handlers on the calling thread.
    virtual void SimulationStep();

protected:
    // Ends the step's timer process and waits for its last step: a derived driver calls it first in its
    // destructor, so that no step runs on its parts while they go.
    void stopSimulation();

private:
    uint64_t load(uint32_t address, uint32_t width);
    int32_t store(uint32_t address, uint64_t value, uint32_t width);
    // count elements of width bytes between the registers from address and values; 0 (nothing moved)
    // when the block does not lie inside one window.
    int32_t getBlock(uint32_t address, void* values, uint32_t count, uint32_t width);
    int32_t setBlock(uint32_t address, const void* values, uint32_t count, uint32_t width);

    // The parts of the step.
    void stepFans();
    void stepConverterStart();
    void stepChannels();
    void stepLamp();
    void stepPeriodicInterrupt();
    void stepPulses();
    void stepSupply24V();

    FPGARegisterMemory memory;
    std::unique_ptr<FPGASimulTimer> timer;
    int32_t stepCount = 0;
    int32_t countdown[4] = {};
    int32_t lastLampBit0 = 0;
    int32_t lastLampBit1 = 0;
    // The remote-interface outputs' pulses: the time left of each running one, and the outputs whose
    // pulse interrupt was enabled at the last step.
    int32_t pulseLeftMs[8] = {};
    uint32_t pulsesEnabled = 0;
};
