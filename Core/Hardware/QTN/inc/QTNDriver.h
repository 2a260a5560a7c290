#pragma once

#include <atomic>
#include <cstdint>

class FPGADriver;

// The remote start/stop lines of one block: reads the line word (seven active-low lines in bits 0 to 6),
// pulls and releases the static lines, starts pulses on the pulse lines and reports every change of the
// line word to its owner as a QTNInterruptSignal. It also keeps the time stamps that measure the delay
// between a remote start and the run timer's reaction.
//
// The first driver of the program goes through the FPGA registers (QTNHardwareDriver), every later one
// keeps the line word in memory (QTNSimulDriver). The free operations work on the driver of the calling
// block. The driver map is guarded by one lock; the time stamps are atomics written by the interrupt,
// the owner and the run timer.
class QTNDriver
{
public:
    static constexpr uint32_t LINE_INPUT = 0x40020084;
    static constexpr uint32_t LINE_OUTPUT = 0x40020088;
    static constexpr uint32_t LINE_INTERRUPT = 0x4002008C;
    static constexpr uint32_t PULSE_START = 0x40020090;
    static constexpr uint32_t PULSE_STOP = 0x40020094;
    static constexpr uint32_t PULSE_START_REQUEST = 0x40020098;
    static constexpr uint32_t PULSE_PREPARE = 0x4002009C;
    static constexpr uint16_t ALL_LINES = 0x7F;
    static constexpr uint16_t START_LINE = 0x20;

    QTNDriver();
    virtual ~QTNDriver();
    QTNDriver(const QTNDriver&) = delete;
    QTNDriver& operator=(const QTNDriver&) = delete;

    virtual void write(uint32_t address, uint16_t value) = 0;
    virtual void read(uint32_t address, uint16_t& word) = 0;
    virtual void setBits(uint32_t address, uint16_t mask) = 0;
    // Takes the AND mask itself: callers pass the inverted line mask.
    virtual void clearBits(uint32_t address, uint16_t mask) = 0;
    virtual bool isHardware() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Whether a pulse register written with length starts a pulse on this driver.
    virtual bool startsPulse(uint16_t length) const = 0;

    void bind(int32_t owner, FPGADriver* fpga);

    // The driver of the calling block; without one the driver of the first slot, null when none exists.
    static QTNDriver* current();
    // The calling block's driver is bound to the calling process and started; a block without one gets
    // the hardware driver when it is the program's first, else a simulated one.
    static void createForBlock();
    static void registerForBlock(QTNDriver* driver);
    static void destroyForBlock();

    static void readWord(uint32_t address, uint16_t& word);
    static void setLineBits(uint32_t address, uint16_t mask);
    static void clearLineBits(uint32_t address, uint16_t mask);
    static bool isHardwareCurrent();
    // Whether a pulse of length on the current driver starts a pulse.
    static bool pulseStartsCurrent(uint16_t length);
    // Writes a pulse register through the current driver; a pulse of the start line records the start.
    static void writePulse(uint32_t address, uint16_t length);

    static void recordStart();
    static void recordStop(int32_t index);
    static void rebaseTimes();
    // The low 32 bits of the current driver's start and stop stamps.
    static void getTimes(int32_t& startTime, int32_t& stop1, int32_t& stop2);
    // Writes the stamps of every driver to "System/QTNPanic.txt", waits 5000 ms and panics.
    static void dumpAndPanic();

    // Whether the next driver created is the hardware one (tests of several programs in one).
    static void setHardwareNext(bool next);

protected:
    // Sends the line word to the owner.
    void report(uint16_t word) const;
    FPGADriver* getFpga() const { return fpga; }

private:
    // Microseconds of the 64-bit tick source.
    static int64_t now();

    std::atomic<int32_t> ownerPid{-1};
    FPGADriver* fpga = nullptr;
    std::atomic<bool> startArmed{true};
    std::atomic<int64_t> startTime{-1};
    std::atomic<int64_t> stopTime1{-1};
    std::atomic<int64_t> stopTime2{-1};
};
