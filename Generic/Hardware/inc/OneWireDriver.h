#pragma once

#include "AppProcess.h"

#include <atomic>
#include <cstdint>
#include <vector>

class FPGADriver;

// Runs programs of 1-Wire bus operations through the FPGA's 1-Wire master, one operation per interrupt.
// A program is a list of steps; each step names its bus line (channel), the master's command, how its
// result is taken and a data byte. A step without bus operation (NO_OPERATION) is taken at once; the
// others write the channel into the data register and the command with the data byte into the control
// register, and the master's interrupt brings the result: the control register read back (low byte: the
// byte read; RESULT_NO_PRESENCE: no device answered the reset).
//
// A fault of a channel (no presence pulse, a poll that runs out, a bad scratchpad) becomes the run's
// state code and the run goes on at the first later step of a greater channel; without one it ends. The
// poll steps of a run share its nine retries, POLL_WAIT_MS apart.
//
// The program, the buffers and the state belong to the driver's process; the interrupt handler only
// sends a signal and acknowledges the master.
class OneWireDriver : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t INTERRUPT_UNIT = 7;

    static constexpr uint32_t RESET = 0x0C00;
    static constexpr uint32_t WRITE_BYTE = 0x0400;
    static constexpr uint32_t READ_BYTE = 0x0800;
    static constexpr uint32_t NO_OPERATION = 0xFFFF;
    static constexpr int32_t RESULT_NO_PRESENCE = 0x200;

    // How a step's result is taken.
    enum Interpretation : uint32_t
    {
        NONE = 0,
        PRESENCE = 1,
        POLL = 2,
        CLEAR_BUFFER = 3,
        APPEND_BYTE = 4,
        DS1820_SCRATCHPAD = 5,
        DS18B20_SCRATCHPAD = 6,
        RECORD_STATE = 7,
    };

    static constexpr int32_t STATE_GOOD = 1;
    static constexpr int32_t STATE_NO_DEVICE = static_cast<int32_t>(0x80000001);
    static constexpr int32_t STATE_CRC = static_cast<int32_t>(0x80000002);
    static constexpr int32_t STATE_LENGTH = static_cast<int32_t>(0x80000003);
    static constexpr int32_t STATE_COUNT_PER_DEGREE = static_cast<int32_t>(0x80000004);
    static constexpr int32_t POLL_LIMIT = 9;
    static constexpr uint32_t POLL_WAIT_MS = 100;

    struct Step
    {
        uint16_t idx;
        uint32_t fpgaCommand;
        uint32_t interpretation;
        uint16_t data;
    };

    ~OneWireDriver() override;

    // Stores the master's interrupt source and registers, then starts the process.
    void configure(uint8_t source, uint32_t dataRegisterAddress, uint32_t controlRegisterAddress);
    // Begins a run at the program's first step.
    void startExecution();

    // A master's result reaches the step handler; a timer expiry is dropped.
    void sigHandler(SigBase* signal) override;
    // Phase 1 notes the process for the interrupt handler, phase 3 takes the FPGA driver, phase 4
    // installs the interrupt handler (after the subclass's phase work).
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 3 removes the interrupt handler.
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    int32_t getState() const { return state; }
    // From startExecution until the run has ended; any thread may ask, and once it answers false the
    // run's results are there for it.
    bool isExecuting() const { return executing.load(std::memory_order_acquire); }
    const std::vector<Step>& getProgram() const { return program; }

protected:
    explicit OneWireDriver(const char* name);

    // Takes the result of the current step and goes on; a subclass evaluates its interpretations first.
    virtual void stepHandler(int32_t result);
    // The driver's part of a step's result, then the next step.
    void step(int32_t result);
    // The wait between two polls; the process sleeps.
    virtual void pollWait(uint32_t ms);

    const Step& currentStep() const { return program[static_cast<size_t>(stepIndex)]; }

    int32_t state = 0;
    int32_t stepIndex = 0;
    int32_t pollCount = 0;
    std::vector<uint8_t> receiveBuffer;
    std::vector<Step> program;

private:
    // Runs the step at stepIndex: at once without a bus operation, else by writing the master.
    void execute();
    // The master's interrupt: tells the driver's process and acknowledges the master.
    static int handleInterrupt();

    // The run is over.
    void endRun() { executing.store(false, std::memory_order_release); }

    std::atomic<bool> executing{false};
    uint8_t interruptSource = 9;
    uint32_t dataRegister = 0x400200AC;
};
