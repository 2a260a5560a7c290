#pragma once

#include "FPGASimulDriver.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

// The simulated FPGA of a test, initialised. One 32-bit register may be given a sequence of readings:
// its reads answer them one by one, then its memory again; the whole-word writes of one register may be
// recorded. Any thread reads and writes.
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
        int32_t SetRegister32(uint32_t address, uint32_t value) override
        {
            if (recording.load(std::memory_order_acquire))
            {
                std::lock_guard<std::mutex> guard(lock);
                if (address == recordedAddress)
                    written.push_back(value);
            }
            return FPGASimulDriver::SetRegister32(address, value);
        }
        // From now on the values written to address are recorded (those of an earlier address are dropped).
        void recordWrites(uint32_t address)
        {
            std::lock_guard<std::mutex> guard(lock);
            recordedAddress = address;
            written.clear();
            recording.store(true, std::memory_order_release);
        }
        std::vector<uint32_t> writes()
        {
            std::lock_guard<std::mutex> guard(lock);
            return written;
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
        std::atomic<bool> recording{false};
        uint32_t recordedAddress = 0;
        std::vector<uint32_t> written;
    };

    Driver fpga;
};
