/*
 * Plays the part of the splitter's slave on the simulated bus. Messages are sorted by group:
 * converter requests go to a simulated converter, drive commands change the switching state or are
 * echoed, and a ready poll is answered. A shell function can inject a drive error, which tick
 * reports later and which ends the switching. The shell finds the simulator through a pointer that
 * the constructor, the destructor and the shell function touch only under one lock.
 */
#include "ActiveSplitterSimulator.h"

#include "Mutex.h"
#include "SimulatedSlaveADC.h"
#include "StringTokenizer.h"
#include "ThreadSafety.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceScope.h"

#include <array>

namespace
{
TraceScope scope("ActiveSplitterSimulator");

constexpr uint8_t READY_POLL = 0;
constexpr uint8_t DRIVE_DATA_LENGTH = 6;
// The converter's fixed readings of its channels 2 and 3; the others read 0.
const std::array<uint16_t, SimulatedSlaveADC::READING_COUNT> ADC_READINGS = {0, 0, 35390, 4000};

uint16_t wordAt(const uint8_t* data, int index)
{
    // The most significant byte comes first: 0x09 0xC4 at index 0 is 2500.
    return static_cast<uint16_t>(data[2 * index] << 8 | data[2 * index + 1]);
}

// The simulator the shell function reaches: the last one made, cleared when it is destroyed, so that the
// shell never writes to a simulator that no longer exists.
Mutex targetLock;
ActiveSplitterSimulator* target GUARDED_BY(targetLock) = nullptr;

int simulateError(StringTokenizer& arguments)
{
    int code = 0;
    // The code must fit the 16 bits it has in the drive's report, so 40000 is refused here instead
    // of turning negative in the cast below.
    if (!arguments.GetInt(0, code) || code < INT16_MIN || code > INT16_MAX)
    {
        TRACE_FORCE_STREAM("ActiveSplitterSimulator: no ErrorCode received | call ActiveSplitterSimulateError(ErrorCode)");
        return TraceFunction::SUCCESS;
    }
    // The lock is held until the call on the target is over, so the simulator's destructor has to
    // wait and cannot end its life in between.
    MutexLock<Mutex> held(targetLock);
    if (target == nullptr)
    {
        TRACE_FORCE_STREAM("ActiveSplitterSimulator: no simulator, error " << code << " not sent");
        return TraceFunction::SUCCESS;
    }
    TRACE_FORCE_STREAM("ActiveSplitterSimulator: error " << code << " sent");
    target->simulateError(static_cast<int16_t>(code));
    return TraceFunction::SUCCESS;
}

const TraceFunction simulateErrorFunction(&simulateError, "ActiveSplitterSimulateError(Int16 ErrorCode)");
}  // namespace

ActiveSplitterSimulator::ActiveSplitterSimulator() : adc(std::make_unique<SimulatedSlaveADC>(ADC_READINGS))
{
    MutexLock<Mutex> held(targetLock);
    target = this;
}

ActiveSplitterSimulator::~ActiveSplitterSimulator()
{
    MutexLock<Mutex> held(targetLock);
    // A simulator made later may already have taken the pointer over; it must stay reachable when
    // this one goes.
    if (target == this)
        target = nullptr;
}

void ActiveSplitterSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    switch (group)
    {
    case SimulatedSlaveADC::GROUP:
        adc->handleMessage(*this, command, data, length);
        break;
    case GROUP_DRIVE:
        driveMessage(command, data, length);
        break;
    case GROUP_READY:
        readyMessage(command, length);
        break;
    default:
        break;
    }
}

void ActiveSplitterSimulator::driveMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    // This check comes before the switch because the move and switch commands need exactly three
    // words; wordAt does not check the length itself.
    if ((command == DRIVE_MOVE || command == DRIVE_SWITCH) && length != DRIVE_DATA_LENGTH)
    {
        TRACE_FORCE_STREAM("ActiveSplitterSimulator: invalid Start data received");
        return;
    }
    switch (command)
    {
    // The move counts as finished at once: the same command and data go back, which the valve
    // process takes as the answer to its first move.
    case DRIVE_MOVE:
        (void)sendMessage(GROUP_DRIVE, DRIVE_MOVE, data, length);
        break;
    case DRIVE_SWITCH:
        halfCycle = wordAt(data, 0);
        firstEncoder = wordAt(data, 1);
        secondEncoder = wordAt(data, 2);
        switching = true;
        TRACE_STREAM(scope, 1, "ActiveSplitterSimulator: switching every " << halfCycle << "ms between " << firstEncoder
                                                                           << " and " << secondEncoder);
        break;
    case DRIVE_STOP:
        switching = false;
        break;
    default:
        break;
    }
}

void ActiveSplitterSimulator::readyMessage(uint8_t command, uint8_t length)
{
    if (length != 0)
    {
        TRACE_FORCE_STREAM("unexpected length");
        return;
    }
    if (command != READY_POLL)
        return;
    // The answer carries the poll's own command and a single byte of 1.
    const uint8_t ready = 1;
    (void)sendMessage(GROUP_READY, READY_POLL, &ready, 1);
}

void ActiveSplitterSimulator::tick()
{
    // Taking the code and clearing it in one step means that each error is reported once and that
    // one set in between is not lost. Zero means that none is pending.
    const int16_t code = pendingError.exchange(0);
    if (code == 0)
        return;
    TRACE_STREAM(scope, 1, "ActiveSplitterSimulator: error received -> valve switch stopped");
    switching = false;
    const auto raw = static_cast<uint16_t>(code);
    // The error goes out with the low byte first, unlike the words of the drive commands: -2 is
    // 0xFFFE and is sent as 0xFE 0xFF.
    const uint8_t bytes[] = {static_cast<uint8_t>(raw & 0xFF), static_cast<uint8_t>(raw >> 8)};
    (void)sendMessage(GROUP_DRIVE, DRIVE_ERROR, bytes, sizeof bytes);
}
