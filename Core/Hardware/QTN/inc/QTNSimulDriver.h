#pragma once

#include <memory>

#include "Mutex.h"
#include "QTNDriver.h"

class QTNSimulWait;

// The lines kept in memory: only the ready and shutdown lines can be pulled, and a pulse clears its
// line for 200 ms (timed by the process "QTNSimulWait"), whatever length was written. Every change of
// the image, its report included, runs under the driver's lock, so that the owner's changes and the
// pulse ends never interleave.
class QTNSimulDriver : public QTNDriver
{
public:
    static constexpr uint32_t PULSE_MS = 200;

    QTNSimulDriver();
    ~QTNSimulDriver() override;

    void write(uint32_t address, uint16_t value) override;
    void read(uint32_t address, uint16_t& word) override;
    void setBits(uint32_t address, uint16_t mask) override;
    void clearBits(uint32_t address, uint16_t mask) override;
    bool isHardware() const override { return false; }
    void start() override;
    void stop() override;
    bool startsPulse(uint16_t) const override { return true; }

    // The end of a simulated pulse: the line's bit is set again and reported.
    void endPulse(uint16_t bit);

private:
    static constexpr uint16_t STATIC_BITS = 0x03;

    // Whether the address is the line output register; another one panics "unexpected read".
    static bool servesOutput(uint32_t address);

    Mutex mutex;
    uint16_t image GUARDED_BY(mutex) = ALL_LINES;
    std::unique_ptr<QTNSimulWait> wait;
};
