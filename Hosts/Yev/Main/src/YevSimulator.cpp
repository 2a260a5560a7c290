/*
 * Plays the CAN slave for the host: it answers the host's messages and sends status, samples and
 * reports of its own. handleMessage() dispatches by group to methods that trace, answer or change
 * stored state; tick() then sends what that state and the shell requests call for. The shell
 * commands reach the object through target under targetLock and only store values, so the messages
 * they cause leave with a later tick(). Input and output lines share state entries, as if an
 * output were wired to the input of the same number.
 */
#include "YevSimulator.h"

#include "Mutex.h"
#include "OSUtilClock.h"
#include "SimulatedSlaveADC.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
TraceScope scope("YevSimulator");

constexpr uint8_t LINE_PULSE = 0;
constexpr uint8_t LINE_LEVEL = 1;
constexpr uint8_t LINE_QUERY = 2;
constexpr uint8_t LINE_NOTIFICATION = 3;
constexpr uint8_t LINE_SUPPLY = 4;
constexpr uint8_t LINE_OVERCURRENT = 5;
constexpr uint8_t LINE_INTERFACE_OUTPUT = 6;
constexpr uint8_t EDGE_RISING = 2;
constexpr uint8_t EDGE_FALLING = 3;
constexpr uint8_t FIRST_OUTPUT = 8;
constexpr uint8_t INPUT_COUNT = 8;
constexpr uint8_t STREAM_REQUEST = 0;
constexpr uint8_t STREAM_DATA = 1;
constexpr uint8_t OUT_LEVEL = 4;
constexpr uint8_t OUT_DIVIDER = 5;
constexpr uint8_t FAN_STATUS = 0;
constexpr uint8_t FAN_MODE = 1;
constexpr uint8_t FAN_DUTY = 2;
constexpr uint8_t STREAM_STEP = 10;
constexpr int32_t SAMPLE_STEP = 0x10000;
constexpr int32_t SAMPLE_LIMIT = 0x800000;
// As a signed number this is -8383948, just above -0x800000, so the ramp restarts near the bottom
// of the signed 24-bit range.
constexpr int32_t SAMPLE_RESTART = static_cast<int32_t>(0xFF801234);
constexpr double CLOCK_BASE = 500000.0;
constexpr double LEVEL_STEP = 10.0;

// The converter's readings: the board temperature's channel 2 and the leak current's channel 3.
const std::array<uint16_t, SimulatedSlaveADC::READING_COUNT> READINGS = {0, 0, 35390, 4000};

// The simulator that the shell commands address, cleared by its destructor.
Mutex targetLock;
YevSimulator* target GUARDED_BY(targetLock) = nullptr;

// Pins come in blocks of eight: pin 3 is GPI3, pin 10 is GPO2 and pin 16 is EC0. A number past the
// last pin yields a text instead of failing, as it may come straight from a message.
std::string pinName(uint8_t pin)
{
    if (pin < 8)
        return "GPI" + std::to_string(pin);
    if (pin < 16)
        return "GPO" + std::to_string(pin - 8);
    if (pin < YevSimulator::PIN_COUNT)
        return "EC" + std::to_string(pin - 16);
    return "unexpected";
}

const char* typeName(uint8_t type)
{
    static const char* const NAMES[] = {"high", "low", "rising", "falling"};
    return type < 4 ? NAMES[type] : "unexpected";
}

// The state entry of a pin: an output line shares its input line's.
uint8_t stateIndex(uint8_t pin)
{
    // Pin 10 uses entry 2, as does pin 2; pin 16 uses entry 8.
    return pin < FIRST_OUTPUT ? pin : static_cast<uint8_t>(pin - FIRST_OUTPUT);
}

void putBig32(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 24));
    bytes.push_back(static_cast<uint8_t>(value >> 16));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

// A message of the firmware shorter than its command needs: traced and dropped.
bool hasLength(uint8_t group, uint8_t command, uint8_t length, uint8_t needed)
{
    if (length >= needed)
        return true;
    TRACE_FORCE_STREAM("YevSimulator, unexpected length " << int(length) << " of group " << int(group) << " command "
                                                          << int(command));
    return false;
}

void unexpectedCommand(uint8_t group, uint8_t command)
{
    TRACE_FORCE_STREAM("YevSimulator, unexpected command " << int(command) << " of group " << int(group));
}

int fanStatusCommand(StringTokenizer& arguments)
{
    unsigned values[4] = {};
    // Exactly four numbers are needed. The loop stops at the first one that does not parse, and
    // nothing is stored then.
    bool valid = arguments.Count() == 4;
    for (unsigned i = 0; valid && i < 4; ++i)
        valid = arguments.GetUnsigned(i, values[i]);
    if (!valid)
        TRACE_FORCE_STREAM("invalid arguments");
    else
        (void)YevSimulator::requestFanStatus(static_cast<uint8_t>(values[0]), static_cast<uint16_t>(values[1]),
                                             static_cast<uint8_t>(values[2]), static_cast<uint8_t>(values[3]));
    return TraceFunction::SUCCESS;
}

int analogOutCommand(StringTokenizer& arguments)
{
    unsigned divider = 0;
    // Wrong arguments are dropped without a trace, and a divider of 0 does nothing, since tick()
    // reads 0 as no request.
    if (arguments.Count() == 1 && arguments.GetUnsigned(0, divider))
        (void)YevSimulator::requestAnalogOutBurst(static_cast<int32_t>(divider));
    return TraceFunction::SUCCESS;
}

int overcurrentCommand(StringTokenizer& arguments)
{
    unsigned voltage = 0;
    unsigned parameter = 0;
    if (arguments.Count() == 2 && arguments.GetUnsigned(0, voltage) && arguments.GetUnsigned(1, parameter))
        (void)YevSimulator::requestOvercurrent(voltage, static_cast<uint16_t>(parameter));
    return TraceFunction::SUCCESS;
}

const TraceFunction fanStatusFunction(&fanStatusCommand, "YevSimulatorFanStatus(running, speed, fanError, tempError)");
const TraceFunction analogOutFunction(&analogOutCommand, "YevSimulatorSendAnalogOut(divider)");
const TraceFunction overcurrentFunction(&overcurrentCommand, "YevSimulatorSendOvercurrent(voltage, param)");
}  // namespace

YevSimulator::YevSimulator() : adc(std::make_unique<SimulatedSlaveADC>(READINGS))
{
    MutexLock<Mutex> guard(targetLock);
    target = this;
}

YevSimulator::~YevSimulator()
{
    MutexLock<Mutex> guard(targetLock);
    // Clears only its own entry, as a simulator built later may have taken the place.
    if (target == this)
        target = nullptr;
}

bool YevSimulator::requestFanStatus(uint8_t running, uint16_t speed, uint8_t error, uint8_t temperature)
{
    // Held to the end, so that the destructor, which takes the same lock, cannot finish while the
    // values are written.
    MutexLock<Mutex> guard(targetLock);
    if (target == nullptr)
        return false;
    target->fanRunning = running;
    target->fanSpeed = speed;
    target->fanError = error;
    target->temperatureError = temperature;
    return true;
}

bool YevSimulator::requestAnalogOutBurst(int32_t request)
{
    MutexLock<Mutex> guard(targetLock);
    if (target == nullptr)
        return false;
    target->burstRequest = request;
    return true;
}

bool YevSimulator::requestOvercurrent(uint32_t voltage, uint16_t parameter)
{
    MutexLock<Mutex> guard(targetLock);
    if (target == nullptr)
        return false;
    // Only 5 and 24 name a supply. For other voltages nothing is recorded, yet the result is true,
    // as it only tells whether a simulator exists.
    if (voltage == 5)
        target->overcurrent5V = true;
    else if (voltage == 24)
        target->overcurrent24V = true;
    else
        return true;
    target->overcurrentParameter = parameter;
    return true;
}

void YevSimulator::handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length)
{
    switch (group)
    {
    case SimulatedSlaveADC::GROUP:
        adc->handleMessage(*this, command, data, length);
        break;
    case GROUP_LINES:
        lineMessage(command, data, length);
        break;
    case GROUP_ANALOG_IN:
        analogInMessage(command, data, length);
        break;
    case GROUP_ANALOG_OUT:
        analogOutMessage(command, data, length);
        break;
    case GROUP_FAN:
        fanMessage(command, data, length);
        break;
    default:
        break;
    }
}

void YevSimulator::lineMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    switch (command)
    {
    case LINE_PULSE:
    {
        // Pin, level type and four duration bytes, the highest first; 0, 0, 3, 232 make 1000 msec.
        if (!hasLength(GROUP_LINES, command, length, 6))
            return;
        const uint32_t duration = (uint32_t{data[2]} << 24) | (uint32_t{data[3]} << 16) | (uint32_t{data[4]} << 8) | data[5];
        TRACE_STREAM(scope, 1, typeName(data[1]) << "-pulse at pin " << pinName(data[0]) << " for " << duration << " msec");
        // The answer goes out at once; the duration is only traced, not waited for.
        const uint8_t answer[] = {data[0], 0, 0, 0, 0, 1};
        (void)sendMessage(GROUP_LINES, LINE_PULSE, answer, sizeof answer);
        break;
    }
    case LINE_LEVEL:
        if (hasLength(GROUP_LINES, command, length, 2))
            setLevel(data[0], data[1]);
        break;
    case LINE_QUERY:
        if (!hasLength(GROUP_LINES, command, length, 1))
            return;
        TRACE_STREAM(scope, 1, "query pin " << pinName(data[0]));
        if (data[0] < PIN_COUNT)
            sendLineState(data[0]);
        break;
    case LINE_NOTIFICATION:
    {
        if (!hasLength(GROUP_LINES, command, length, 2) || data[0] >= INPUT_COUNT)
            return;
        // Zero switches the notification on, any other value off.
        const bool on = data[1] == 0;
        notifications[data[0]] = on;
        TRACE_STREAM(scope, 1, "switch notification for pin " << pinName(data[0]) << (on ? " on" : " off"));
        // The line's own state: a wait that switched reporting on learns where the line stands.
        if (on)
            sendLineState(data[0]);
        break;
    }
    case LINE_SUPPLY:
        if (!hasLength(GROUP_LINES, command, length, 2))
            return;
        if (data[0] == 0 || data[0] == 1)
            TRACE_STREAM(scope, 1, (data[0] == 0 ? "switch +5V " : "switch +24V ") << (data[1] != 0 ? "on" : "off"));
        break;
    case LINE_INTERFACE_OUTPUT:
        if (hasLength(GROUP_LINES, command, length, 1))
            TRACE_STREAM(scope, 1, "switch DQN output to " << int(data[0]));
        break;
    default:
        unexpectedCommand(GROUP_LINES, command);
        break;
    }
}

void YevSimulator::setLevel(uint8_t pin, uint8_t level)
{
    TRACE_STREAM(scope, 1, typeName(level) << "-level at pin " << pinName(pin));
    // Checked after the trace, so that an unknown pin still shows up there, and before the arrays
    // are accessed.
    if (pin >= PIN_COUNT)
        return;
    const uint8_t index = stateIndex(pin);
    // Driving an output reports an edge at the input that shares its entry, provided reporting is
    // on and the level changes. Level 1 is low in typeName(), so pin 10 going from 0 to 1 reports
    // a falling edge at pin 2.
    if (pin >= FIRST_OUTPUT && pin < FIRST_OUTPUT + INPUT_COUNT && notifications[index] && lineStates[index] != level)
    {
        const uint8_t edge[] = {index, level != 0 ? EDGE_FALLING : EDGE_RISING};
        (void)sendMessage(GROUP_LINES, LINE_NOTIFICATION, edge, sizeof edge);
    }
    // Stored last, as the edge test above needs the old level.
    lineStates[index] = level;
}

void YevSimulator::sendLineState(uint8_t pin)
{
    const uint8_t answer[] = {pin, static_cast<uint8_t>(lineStates[stateIndex(pin)])};
    (void)sendMessage(GROUP_LINES, LINE_QUERY, answer, sizeof answer);
}

// Sets the number of samples per stream message; 0 stops the stream, as tick() then skips
// sendStream().
void YevSimulator::analogInMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    if (command != STREAM_REQUEST)
    {
        unexpectedCommand(GROUP_ANALOG_IN, command);
        return;
    }
    if (!hasLength(GROUP_ANALOG_IN, command, length, 1))
        return;
    // A stream message holds at most MAX_SAMPLES samples: a larger request is served with that many.
    samplesPerMessage = data[0] > MAX_SAMPLES ? MAX_SAMPLES : data[0];
}

void YevSimulator::analogOutMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    if (command != OUT_DIVIDER || !hasLength(GROUP_ANALOG_OUT, command, length, 2))
        return;
    // The two bytes form a signed number: 0xFF and 0xFE give -2.
    divider = static_cast<int16_t>(data[0] << 8 | data[1]);
    TRACE_STREAM(scope, 1, "set analog out divider to " << divider);
}

void YevSimulator::fanMessage(uint8_t command, const uint8_t* data, uint8_t length)
{
    if ((command != FAN_MODE && command != FAN_DUTY) || !hasLength(GROUP_FAN, command, length, 1))
        return;
    TRACE_STREAM(scope, 1, (command == FAN_MODE ? "change fan mode to " : "change fan duty cycle to ") << int(data[0]));
}

void YevSimulator::tick()
{
    const uint32_t now = OSUtil::GetMsTicks();
    if (fanStatusDue(now, lastFanStatusMs))
    {
        lastFanStatusMs = now;
        sendFanStatus();
    }
    if (samplesPerMessage != 0)
        sendStream();
    // Reads and clears in one step, so a request leads to one burst and a request stored just
    // afterwards is kept for the next tick.
    const int32_t request = burstRequest.exchange(0);
    if (request != 0)
        sendBurst(request);
    // The report has one byte for the parameter, so 0x123 is sent as 0x23.
    const uint8_t parameter = static_cast<uint8_t>(overcurrentParameter.load());
    // Supply 0 is 5 V and supply 1 is 24 V, the same numbers LINE_SUPPLY uses. The exchange clears
    // the flag, so a request is reported once.
    for (uint8_t supply = 0; supply < 2; ++supply)
        if ((supply == 0 ? overcurrent5V : overcurrent24V).exchange(false))
        {
            const uint8_t report[] = {supply, parameter};
            (void)sendMessage(GROUP_LINES, LINE_OVERCURRENT, report, sizeof report);
        }
}

void YevSimulator::sendFanStatus()
{
    // Read once, so that both bytes come from the same value even if a shell command changes the
    // speed in between.
    const uint16_t speed = fanSpeed;
    // This byte order is the one YevFan::handleStatus() reads.
    const uint8_t status[] = {fanRunning, fanError, static_cast<uint8_t>(speed >> 8), static_cast<uint8_t>(speed),
                              temperatureError};
    (void)sendMessage(GROUP_FAN, FAN_STATUS, status, sizeof status);
}

// Sends ten samples per tick on average and carries the remainder over: starting from 0 with 4
// samples per message, the first tick sends 2 messages and keeps 2, the next sends 3.
// samplesPerMessage must not be 0, or the loop would not end; tick() checks that.
void YevSimulator::sendStream()
{
    streamAccumulator = static_cast<uint8_t>(streamAccumulator + STREAM_STEP);
    while (streamAccumulator >= samplesPerMessage)
    {
        streamAccumulator = static_cast<uint8_t>(streamAccumulator - samplesPerMessage);
        std::vector<uint8_t> bytes;
        bytes.reserve(4u * samplesPerMessage);
        for (uint8_t sample = 0; sample < samplesPerMessage; ++sample)
        {
            putBig32(bytes, static_cast<uint32_t>(nextSample));
            // The step is taken only if the result stays below 0x800000. A ramp from the restart
            // value has 256 samples and ends at 0x7F1234.
            nextSample = nextSample >= SAMPLE_LIMIT - SAMPLE_STEP ? SAMPLE_RESTART : nextSample + SAMPLE_STEP;
        }
        (void)sendMessage(GROUP_ANALOG_IN, STREAM_DATA, bytes.data(), static_cast<uint8_t>(bytes.size()));
    }
}

void YevSimulator::sendBurst(int32_t request)
{
    // A request of 500000 with divider 0 gives 10 - 1 / 10 = 9.9 per report. The divider is a
    // signed 16-bit number, so its sum with 500000 stays positive.
    const double step = LEVEL_STEP - request / (divider + CLOCK_BASE) / 10.0;
    for (uint32_t report = 0; report < BURST_REPORTS; ++report)
    {
        level += step;
        // The cast goes through int64_t because level is not reset between bursts and can pass
        // 65535: 65540 wraps to 4, while casting such a double directly to uint16_t is undefined.
        const auto value = static_cast<uint16_t>(static_cast<int64_t>(std::floor(level + 0.5)));
        const uint8_t bytes[] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0};
        (void)sendMessage(GROUP_ANALOG_OUT, OUT_LEVEL, bytes, sizeof bytes);
    }
}
