/*
 * Runs a program of one-wire steps on an FPGA master, one step per interrupt. execute writes a
 * command, handleInterrupt sends a OneWireIntSig to the driver's process, and sigHandler reads the
 * result and passes it to stepHandler. step then judges the result by the current step's
 * interpretation, moves the index on and executes the next step. The interrupt handler works
 * without an object, so its process id, register address and FPGA pointer are namespace atomics,
 * which must be filled before the handler is installed.
 */
#include "OneWireDriver.h"

#include "DeInitSignal.h"
#include "FPGADriver.h"
#include "InitSignal.h"
#include "InterruptController.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "OneWireIntSig.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "Trace.h"

#include <atomic>

namespace
{
TraceScope startScope("OneWireDiverStart");
TraceScope stepScope("OneWireDiverStep");
TraceScope writeScope("OneWireDiverWrite");

// What the interrupt handler needs: the driver's process, the master's control register, the FPGA.
std::atomic<int32_t> driverPid{0};
std::atomic<uint32_t> controlRegister{0x400200A8};
std::atomic<FPGADriver*> fpga{nullptr};

constexpr int32_t ABORT_GROUP_MEMBER = 1;
}  // namespace

OneWireDriver::OneWireDriver(const char* name) : AppProcess(name, PRIORITY, STACK_SIZE, ABORT_GROUP_MEMBER) {}

OneWireDriver::~OneWireDriver() = default;

// Start() comes last, because the process needs the interrupt source and both registers.
void OneWireDriver::configure(uint8_t source, uint32_t dataRegisterAddress, uint32_t controlRegisterAddress)
{
    interruptSource = source;
    dataRegister = dataRegisterAddress;
    controlRegister.store(controlRegisterAddress);
    Start();
}

// The phases build on each other: the process id and the FPGA pointer are stored first, so an
// interrupt after phase 4 finds both.
void OneWireDriver::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        driverPid.store(GetPid());
        break;
    case 3:
        fpga.store(FPGADriver::instance());
        break;
    case 4:
        (void)InterruptController::installHandler(INTERRUPT_UNIT, &handleInterrupt, interruptSource);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void OneWireDriver::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 3)
        (void)InterruptController::removeHandler(INTERRUPT_UNIT, interruptSource);
    AppProcess::DefaultDeInitHandler(signal);
}

// Does only the minimum here; the result is evaluated later in the driver's process.
int OneWireDriver::handleInterrupt()
{
    OSUtil::Send(new OneWireIntSig, driverPid.load());
    if (FPGADriver* driver = fpga.load())
        (void)driver->SetRegisterLow16(controlRegister.load(), 0);
    return 0;
}

void OneWireDriver::sigHandler(SigBase* signal)
{
    if (auto* done = signalCast<OneWireIntSig>(signal))
    {
        SignalHandle<OneWireIntSig> held(done);
        FPGADriver* driver = fpga.load();
        // Without an FPGA the result counts as 0.
        stepHandler(driver != nullptr ? driver->GetRegister16(controlRegister.load()) : 0);
        return;
    }
    if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        SignalHandle<TimeOverSignal> dropped(expiry);
        return;
    }
    handleSystemSignal(signal);
}

// Step 0 is not executed, only evaluated with result 0, so a program should begin with a step that
// needs no hardware.
void OneWireDriver::startExecution()
{
    TRACE_STREAM(startScope, 1, "Start execution");
    state = 0;
    stepIndex = 0;
    pollCount = 0;
    executing.store(true, std::memory_order_release);
    stepHandler(0);
}

void OneWireDriver::stepHandler(int32_t result)
{
    step(result);
}

void OneWireDriver::pollWait(uint32_t ms)
{
    OSUtil::Delay(ms);
}

// The result belongs to the step at stepIndex, which has already been executed; the step after it
// is started at the end.
void OneWireDriver::step(int32_t result)
{
    if (program.empty() || static_cast<size_t>(stepIndex) >= program.size())
    {
        endRun();
        return;
    }
    const Step& current = currentStep();
    TRACE_STREAM(stepScope, 2,
                 "OneWireDiverStep: " << stepIndex << std::hex << " idx:0x" << current.idx << " fpga:0x"
                                      << current.fpgaCommand << " int:0x" << current.interpretation << " d:0x"
                                      << current.data << " r:0x" << result);
    switch (current.interpretation)
    {
    case PRESENCE:
        state = (result & RESULT_NO_PRESENCE) != 0 ? STATE_NO_DEVICE : STATE_GOOD;
        break;
    case POLL:
        // Only the low byte is compared with the expected data. A match leaves the switch and the
        // program goes on.
        if ((result & 0xFF) == current.data)
            break;
        if (pollCount >= POLL_LIMIT)
        {
            state = STATE_NO_DEVICE;
            break;
        }
        // Cancels the increment further down, so execute sends the same step again after the wait.
        --stepIndex;
        ++pollCount;
        TRACE_STREAM(stepScope, 2, "OneWireDiverStep: mCurrentPollCount = " << pollCount);
        pollWait(POLL_WAIT_MS);
        break;
    case CLEAR_BUFFER:
        receiveBuffer.clear();
        break;
    case APPEND_BYTE:
        receiveBuffer.push_back(static_cast<uint8_t>(result & 0xFF));
        break;
    default:
        break;
    }
    // Gives up the rest of the failed channel and resumes at the next step with a higher idx. If
    // channel 2 fails in a program for 2, 2, 3, the run goes on at the first step of 3; if no
    // higher one follows, it ends.
    if (state != 0 && state != STATE_GOOD)
    {
        TRACE_STREAM(stepScope, 1, "OneWireDiver ERROR: 0x" << std::hex << state);
        const uint16_t channel = program[static_cast<size_t>(stepIndex)].idx;
        for (size_t next = static_cast<size_t>(stepIndex) + 1; next < program.size(); ++next)
        {
            if (program[next].idx > channel)
            {
                state = STATE_GOOD;
                stepIndex = static_cast<int32_t>(next);
                stepHandler(0);
                return;
            }
        }
        endRun();
        return;
    }
    ++stepIndex;
    if (static_cast<size_t>(stepIndex) < program.size())
        execute();
    else
        endRun();
}

// A step without an FPGA command causes no interrupt, so stepHandler is called directly with
// result 0. Consecutive steps of this kind therefore nest their calls.
void OneWireDriver::execute()
{
    const Step& next = currentStep();
    if (next.fpgaCommand == NO_OPERATION)
    {
        stepHandler(0);
        return;
    }
    FPGADriver* driver = fpga.load();
    // Without the FPGA no interrupt would come to continue the program, so the run is ended here.
    if (driver == nullptr)
    {
        endRun();
        return;
    }
    // The high byte selects the operation and the low byte carries the data: 0x1200 with data 0x44
    // becomes 0x1244.
    const auto command = static_cast<uint16_t>((next.fpgaCommand & 0xFF00) | (next.data & 0xFF));
    TRACE_STREAM(writeScope, 2, "OneWireDiverWrite out cmd: 0x" << std::hex << command);
    (void)driver->SetRegisterLow16(dataRegister, next.idx);
    // The master's result comes with its interrupt, on this process.
    (void)driver->SetRegisterLow16(controlRegister.load(), command);
}
