#pragma once

#include "FPGASimulDriver.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

// The simulated FPGA of a test, initialised. One 32-bit register may be given a sequence of readings:
// its reads answer them one by one, then its memory again. Any thread reads and writes.
class TestFpga
{
public:
    TestFpga() { fpga.DriverInit(); }
    uint32_t Get(uint32_t base, int32_t offset) { return fpga.GetRegister32(base + offset); }
    void Set(uint32_t base, int32_t offset, uint32_t value) { fpga.SetRegister32(base + offset, value); }
    void SetReadings(uint32_t base, int32_t offset, std::deque<uint32_t> readings)
    {
        fpga.setReadings(base + offset, std::move(readings));
    }

    class Driver : public FPGASimulDriver
    {
    public:
        uint32_t GetRegister32(uint32_t address) override
        {
            if (sequenced.load(std::memory_order_acquire))
            {
                std::lock_guard<std::mutex> guard(lock);
                if (address == sequenceAddress && !readings.empty())
                {
                    const uint32_t reading = readings.front();
                    readings.pop_front();
                    sequenced.store(!readings.empty(), std::memory_order_release);
                    return reading;
                }
            }
            return FPGASimulDriver::GetRegister32(address);
        }
        void setReadings(uint32_t address, std::deque<uint32_t> values)
        {
            std::lock_guard<std::mutex> guard(lock);
            sequenceAddress = address;
            readings = std::move(values);
            sequenced.store(!readings.empty(), std::memory_order_release);
        }

    private:
        std::atomic<bool> sequenced{false};
        std::mutex lock;
        uint32_t sequenceAddress = 0;
        std::deque<uint32_t> readings;
    };

    Driver fpga;
};
