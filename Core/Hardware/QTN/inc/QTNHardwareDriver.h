#pragma once

#include "QTNDriver.h"

// The lines through the FPGA registers; line changes arrive as interrupt 1 of unit 4, whose handler
// works on the driver that installed it (the program has at most one).
class QTNHardwareDriver : public QTNDriver
{
public:
    QTNHardwareDriver();
    ~QTNHardwareDriver() override;

    void write(uint32_t address, uint16_t value) override;
    void read(uint32_t address, uint16_t& word) override;
    void setBits(uint32_t address, uint16_t mask) override;
    void clearBits(uint32_t address, uint16_t mask) override;
    bool isHardware() const override { return true; }
    void start() override;
    void stop() override;
    // The FPGA starts a pulse channel only for a length that is positive as a signed 16-bit number.
    bool startsPulse(uint16_t length) const override { return static_cast<int16_t>(length) > 0; }

    // Reads the line word, acknowledges the interrupt, stamps the begin of a start pulse and reports.
    void onInterrupt();

private:
    static int handleInterrupt();

    std::atomic<bool> startLowSeen{false};
};
