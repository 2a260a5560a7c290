/*
 * Controls one Peltier stage, left or right, with two nested loops. Each temperature sample turns
 * the column's temperature error into a current setpoint, and each timer tick turns the current
 * error into a duty that goes to the stage over the CAN bus. The power limit and a running
 * estimate of the resistance bound that duty. Both stages work on one timer: the left stage owns
 * it and passes each tick on to the right one. Events switch the control on and off, while
 * measurement, averaging and counting go on in either state.
 */
#include "FennoPeltier.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "DeInitSignal.h"
#include "DiagADC.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FennoAntiWindupPID.h"
#include "FennoDefinitions.h"
#include "FennoParameters.h"
#include "FennoPeltierTrace.h"
#include "FennoPowerDataSig.h"
#include "FennoPowerLimitSig.h"
#include "FennoSetpointSig.h"
#include "FennoTempSig.h"
#include "InitSignal.h"
#include "LibraryForm.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "PIDRegistry.h"
#include "SignalHandle.h"
#include "SyncSignal.h"
#include "SyntaxTableEntry.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "VerifySignal.h"
#include "WaitFProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

TraceScope fennoPeltierTrace("FennoPeltier");

namespace
{
// In the library form each token moves up by the same amount, for example 20902 to 56402. The
// syntax tables, parameters and token() all add it, so they keep matching.
constexpr int32_t TOKEN_OFFSET = LIBRARY_FORM ? 35500 : 0;
constexpr double TEMPERATURE_KP = 3.5;
constexpr double TEMPERATURE_KI = 0.03;
constexpr double TEMPERATURE_KD = 60;
constexpr double CURRENT_MIN = -4.5;
constexpr double CURRENT_MAX = 4.5;
constexpr double CURRENT_KP = 0.8;
constexpr double CURRENT_KI = 5;
constexpr double CURRENT_KD = 0;
constexpr double DUTY_MIN = -52;
constexpr double DUTY_MAX = 70;
constexpr double NO_TEMPERATURE = -274;
constexpr double ADC_VOLTS = 5.0;
constexpr double FULL_SCALE = 65535.0;
constexpr double CURRENT_GAIN = 0.881;
constexpr double VOLTAGE_GAIN = 0.207;
constexpr double FULL_VOLTAGE = 23.0;
constexpr double DEFAULT_RESISTANCE = 2.0;
constexpr double LARGEST_RESISTANCE = 4.5;
constexpr double RESISTANCE_STEP = 0.5;
constexpr double HEATSINK_LIMIT_START = 68;
constexpr double HEATSINK_LIMIT_FULL = 70;
// Length of the start phase after switching on, in temperature samples. In it the currents are
// logged and a missing current is counted.
constexpr uint32_t SWITCH_SAMPLES = 10;
constexpr int32_t CURRENT_FAILURES = 5;
constexpr int32_t TIME_BASE_MS = 20;
constexpr int32_t WAIT_CHECK_TICKS = 10;
constexpr int32_t TICKS_PER_SECOND = 10;
// A tick's duty and the occasional other message, while the bus hands them back.
constexpr size_t MESSAGES_ON_THE_WAY = 4;
constexpr int32_t REPLY_UNKNOWN = 503;
constexpr int32_t REPLY_STAGE_ON = 32001;
constexpr uint8_t COMMAND_SET_DUTY = 0;
constexpr uint8_t COMMAND_ERROR = 1;
constexpr uint8_t COMMAND_CLEAR = 2;
constexpr uint8_t COMMAND_COUNTERS = 3;
constexpr uint8_t COMMAND_ADD_COUNTERS = 4;
constexpr uint8_t COMMAND_RESET_COUNTERS = 5;
constexpr uint8_t COUNTER_BYTES = 8;
constexpr int32_t EVENT_CLEAR = 128;
constexpr uint32_t NON_OFFICIAL = 0x400;
constexpr uint32_t WAITING = 0x4000;
constexpr uint32_t QUERY = FennoParameters::QUERY;

// The tokens of the left stage; the right stage's are its own.
enum Command : int32_t
{
    // The values index SideTable::tokens, so this order and the token lists in SIDES have to
    // change together.
    READY_DELTA,
    PWM,
    WAIT,
    WAIT_QUERY,
    WAIT_STOP,
    ON_QUERY,
    COUNTER_RESET,
    EQUILIBRATION,
};

// Everything that differs between the two stages. Row 0 is the left one and row 1 the right one,
// the same numbering as FennoPeltier::index and the first index of PARAMETERS.
struct SideTable
{
    const char* name;
    const char* process;
    uint8_t group;
    const char* temperatureController;
    const char* currentController;
    uint8_t currentChannel;
    uint8_t voltageChannel;
    // Source of the first of the five values that controlTick sends: 11 for the left stage and 17
    // for the right one. The setpoint sources 16 and 22 come directly after each five.
    uint16_t firstRawSource;
    uint16_t currentSetpointSource;
    int32_t pendingTrigger;
    int32_t doneTrigger;
    int32_t timeoutError;
    int32_t currentError;
    int32_t stageError;
    int32_t eventOn;
    int32_t eventOff;
    const char* eventLog;
    const char* currentLog;
    const char* energyCounter;
    const char* loadCounter;
    int32_t tokens[8];
};

// The token lists follow Command, not the numbers: the right stage's PWM token 21305 therefore
// stands before its wait token 21302.
const SideTable SIDES[] = {
    {"left", "FennoPeltierLeft", 130, "LTMP", "LCUR", 5, 3, 11, 16, 572, 573, 32044, 32096, 32098, 131, 132, "PELTL",
     "PCURL", "POWL", "TLDL", {20900, 20902, 20903, 20904, 20905, 20906, 20907, 20908}},
    {"right", "FennoPeltierRight", 131, "RTMP", "RCUR", 6, 4, 17, 22, 574, 575, 32045, 32097, 32099, 133, 134, "PELTR",
     "PCURR", "POWR", "TLDR", {21300, 21305, 21302, 21303, 21304, 21306, 21307, 21308}},
};

int32_t token(int32_t side, Command command)
{
    return TOKEN_OFFSET + SIDES[side].tokens[command];
}

const SyntaxTableEntry LEFT_COMMANDS[] = {
    {"~LPWM <inout:Fixed_-100_100_1>", TOKEN_OFFSET + 20902, "FennoPeltierLeft", nullptr, NON_OFFICIAL},
    {"WLTR <inout:int>[<inout:Fixed_5_110_1>]", TOKEN_OFFSET + 20903, "FennoPeltierLeft", nullptr, WAITING},
    {"ACT:WLTR? <out:Int_0_2147483647>", TOKEN_OFFSET + 20904, "FennoPeltierLeft", nullptr, QUERY},
    {"WLTR:STOP", TOKEN_OFFSET + 20905, "FennoPeltierLeft", nullptr, WAITING},
    {"ACT:LPON? <out:Int_0_1><out:str>", TOKEN_OFFSET + 20906, "FennoPeltierLeft", nullptr, QUERY},
    {"~LPCNT:RESET", TOKEN_OFFSET + 20907, "FennoPeltierLeft", nullptr, NON_OFFICIAL},
};
const SyntaxTableEntry RIGHT_COMMANDS[] = {
    {"~RPWM <inout:Fixed_-100_100_1>", TOKEN_OFFSET + 21305, "FennoPeltierRight", nullptr, NON_OFFICIAL},
    {"WRTR <inout:int>[<inout:Fixed_5_110_1>]", TOKEN_OFFSET + 21302, "FennoPeltierRight", nullptr, WAITING},
    {"ACT:WRTR? <out:Int_0_2147483647>", TOKEN_OFFSET + 21303, "FennoPeltierRight", nullptr, QUERY},
    {"WRTR:STOP", TOKEN_OFFSET + 21304, "FennoPeltierRight", nullptr, WAITING},
    {"ACT:RPON? <out:Int_0_1><out:str>", TOKEN_OFFSET + 21306, "FennoPeltierRight", nullptr, QUERY},
    {"~RPCNT:RESET", TOKEN_OFFSET + 21307, "FennoPeltierRight", nullptr, NON_OFFICIAL},
};

using FennoParameters::SYSTEM_VARIABLES;
const char* const LRDD_DEFAULT[] = {"LRDD 0.8"};
const char* const LEQT_DEFAULT[] = {"LEQT 0"};
const char* const RRDD_DEFAULT[] = {"RRDD 0.8"};
const char* const REQT_DEFAULT[] = {"REQT 0"};
// The first index is the stage. The setting tokens arrive in onCommand as READY_DELTA and
// EQUILIBRATION; the query tokens, such as 20901, have no branch there.
constexpr ParameterDescription PARAMETERS[2][2] = {
    {FennoParameters::make(SYSTEM_VARIABLES, "LRDD <inout:FennoReadyDelta>", TOKEN_OFFSET + 20900,
                           "LRDD? <out:FennoReadyDelta>", TOKEN_OFFSET + 20901, LRDD_DEFAULT),
     FennoParameters::make(SYSTEM_VARIABLES, "LEQT <inout:Int_0_65535>", TOKEN_OFFSET + 20908,
                           "LEQT? <out:Int_0_65535>", TOKEN_OFFSET + 20909, LEQT_DEFAULT)},
    {FennoParameters::make(SYSTEM_VARIABLES, "RRDD <inout:FennoReadyDelta>", TOKEN_OFFSET + 21300,
                           "RRDD? <out:FennoReadyDelta>", TOKEN_OFFSET + 21301, RRDD_DEFAULT),
     FennoParameters::make(SYSTEM_VARIABLES, "REQT <inout:Int_0_65535>", TOKEN_OFFSET + 21308,
                           "REQT? <out:Int_0_65535>", TOKEN_OFFSET + 21309, REQT_DEFAULT)},
};

TraceScope counterTrace("FennoCounter");

// Writes the most significant byte first whatever the host's byte order: 0x01020304 becomes 01 02
// 03 04.
void putBig32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t big32(const uint8_t* bytes)
{
    // The casts come before the shifts because a plain byte is promoted to a signed int, where a
    // set top bit shifted by 24 would run into the sign.
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// The wait's time-out in ticks of 100 ms: whole seconds times ten, counted in 64 bits and kept below the
// wait process's "none", so that a very long wait still ends; 0 and negative values are the wait
// process's own (none, or -1 for its default).
int32_t waitTicks(int32_t seconds)
{
    if (seconds <= 0)
        return seconds;
    // 300 seconds become 3000 ticks. From 214748365 seconds on, the product would no longer fit in
    // 32 bits, so it is limited before the cast.
    const int64_t ticks = static_cast<int64_t>(seconds) * TICKS_PER_SECOND;
    return static_cast<int32_t>(std::min<int64_t>(ticks, WaitFProcess::NO_TIMEOUT - 1));
}
}  // namespace

// An empty reader selects the channels of DiagADC. The latest sample starts as a default one, so
// the temperature getters have an object to read before the first measurement arrives.
FennoPeltier::FennoPeltier(Side side, ChannelReader reader)
    : AppProcess(side == Side::LEFT ? SIDES[0].process : SIDES[1].process, PRIORITY, STACK_SIZE, 1), side(side),
      index(side == Side::LEFT ? 0 : 1), reader(reader ? std::move(reader) : ChannelReader(&DiagADC::GetChannel)),
      messages(MESSAGES_ON_THE_WAY), latest(new FennoTempSig()), monitor(index),
      temperatureController(std::make_unique<Fenno::AntiWindupPID>(SIDES[index].temperatureController,
                                                                   TEMPERATURE_KP, TEMPERATURE_KI, TEMPERATURE_KD, 1,
                                                                   CURRENT_MIN, CURRENT_MAX)),
      currentController(std::make_unique<Fenno::AntiWindupPID>(SIDES[index].currentController, CURRENT_KP,
                                                               CURRENT_KI, CURRENT_KD, 1, DUTY_MIN, DUTY_MAX)),
      resistance(100), power(10)
{
}

FennoPeltier::~FennoPeltier() = default;

double FennoPeltier::columnTemperature() const
{
    return index == 0 ? latest->left : latest->right;
}

double FennoPeltier::heatsinkTemperature() const
{
    return index == 0 ? latest->leftHeatsink : latest->rightHeatsink;
}

void FennoPeltier::log(const char* text, double first, double second) const
{
    if (eventLog != nullptr)
        eventLog->enter(nullptr, text, first, second);
}

// The conversion yields a magnitude, and the sign comes from the direction of the last non-zero
// duty. A reading of 13107 is 1 V at the converter and so about 1.135 A, or -1.135 A after a
// negative duty.
double FennoPeltier::readCurrent() const
{
    const double value = reader(SIDES[index].currentChannel) * ADC_VOLTS / FULL_SCALE / CURRENT_GAIN;
    return positive ? value : -value;
}

// Works like readCurrent with its own gain: 13107 gives about 4.83 V. Both share the sign, so the
// product of voltage and current is not negative for readings from 0 upwards.
double FennoPeltier::readVoltage() const
{
    const double value = reader(SIDES[index].voltageChannel) * ADC_VOLTS / FULL_SCALE / VOLTAGE_GAIN;
    return positive ? value : -value;
}

void FennoPeltier::send(uint8_t command, const uint8_t* data, uint8_t length)
{
    messages.send(canSlaveProxyPid, SIDES[index].group, command, data, length);
}

// Sends the duty as two bytes, the high one first, and the direction as a third byte that is 1
// only for a positive value.
void FennoPeltier::setPwm(double value)
{
    const int pwm = FennoDefinitions::percentToPwm(value);
    const uint8_t bytes[] = {static_cast<uint8_t>(pwm >> 8), static_cast<uint8_t>(pwm), value > 0 ? uint8_t{1} : uint8_t{0}};
    send(COMMAND_SET_DUTY, bytes, sizeof bytes);
    // A duty of 0 has no direction, so the previous one stays and later readings keep their sign.
    if (value != 0)
        positive = value > 0;
}

// Every branch settles who owns the signal: it is freed, held by a handle for the block, kept as
// the latest sample, passed on as a tick, or returned to the sender as a command. A new branch has
// to do one of these as well.
void FennoPeltier::sigHandler(SigBase* signal)
{
    if (auto* limit = signalCast<FennoPowerLimitSig>(signal))
    {
        powerLimit = limit->limit;
        // An immediate limit corrects the running duty at once. Otherwise the stored value takes
        // effect with the next sample, where onSample calls limitDuty, and a stage that is off
        // picks it up in switchOn.
        if (on && limit->immediate)
            limitDuty(true, true);
        signal->free();
    }
    else if (auto* sample = signalCast<FennoTempSig>(signal))
        onSample(sample);
    else if (auto* setpoints = signalCast<FennoSetpointSig>(signal))
    {
        SignalHandle<FennoSetpointSig> held(setpoints);
        onSetpoint(*setpoints);
    }
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
        signal->free();
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        // The stage's own messages come back after sending. One that takeBack accepts belongs to
        // the message pool again and must not reach the handle below.
        if (messages.takeBack(message))
            return;
        SignalHandle<CanSlaveAppDataSig> held(message);
        onMessage(*message);
    }
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
        controlTick(signal);
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        SignalHandle<EventSignal> held(event);
        onEvent(*event);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(*command);
    else if (signalCast<VerifySignal>(signal) != nullptr)
    {
        signal->free();
        checkWait();
    }
    else
        handleSystemSignal(signal);
}

// Runs the inner loop: it measures, updates the power and resistance averages, and computes and
// sends a new duty only while the stage is on. When off, the measurements still go into the
// averages and the raw data.
void FennoPeltier::controlTick(SigBase* tick)
{
    current = readCurrent();
    voltage = readVoltage();
    power.add(voltage * current);
    double r = DEFAULT_RESISTANCE;
    // Voltages up to 1 V or currents up to 0.5 A give no usable quotient, so the default of 2.0 is
    // entered instead. Otherwise the value may exceed the average by at most 0.5: 8 V at 2 A is
    // 4.0, but with an average of 2.0 only 2.5 is entered. The absolute ceiling is 4.5.
    if (std::fabs(voltage) > 1 && std::fabs(current) > RESISTANCE_STEP)
        r = std::min({std::fabs(voltage / current), resistance.average() + RESISTANCE_STEP, LARGEST_RESISTANCE});
    resistance.add(r);
    // A stage that is off reports a duty of 0 in the raw data, even if a manual duty was set by
    // command.
    duty = 0;
    if (on)
    {
        duty = currentController->compute(currentSetpoint - current);
        setPwm(duty);
        if (samplesSinceSwitch < SWITCH_SAMPLES && currentLog != nullptr)
            currentLog->enter(nullptr, voltage, currentSetpoint, current);
    }
    // The left stage's tick is the block's raw-data time base; the right one's points share its time.
    FennoDefinitions::sendRawValues(SIDES[index].firstRawSource,
                                    {current, voltage, resistance.average(), power.average(), duty},
                                    side == Side::LEFT);
    // The same tick signal drives the right stage after the left one is done with it. Once sent it
    // belongs to the receiver; the right stage, or a left one without a partner, frees it.
    if (side == Side::LEFT && rightPid != -1)
        OSUtil::Send(tick, rightPid);
    else
        tick->free();
}

// Runs the outer loop and returns the current setpoint in amperes. A column colder than the
// setpoint gives a positive error and drives towards a positive, heating current; negative
// currents cool.
double FennoPeltier::temperatureControl()
{
    const double out = temperatureController->compute(setpoint - columnTemperature());
    double low = temperatureController->getMin();
    const double high = temperatureController->getMax();
    const double h = heatsinkTemperature();
    const char* name = SIDES[index].name;
    // The cooling current falls linearly from its full value at 68 °C to 0 at 70 °C.
    if (h > HEATSINK_LIMIT_START)
    {
        // At 69 °C the lower limit is -4.5 * (70 - 69) * 0.5 = -2.25 A. Only the cooling side is
        // reduced, because cooling the column is what moves heat into the heat sink; the heating
        // limit stays.
        low = h < HEATSINK_LIMIT_FULL ? low * (HEATSINK_LIMIT_FULL - h) * 0.5 : 0;
        // The flag lets only the crossings of the threshold be logged, not every sample above it.
        if (!heatSinkLimited)
        {
            TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, " << name << " heat sink limit on");
            log("heat sink limit on", h);
            heatSinkLimited = true;
        }
    }
    else if (heatSinkLimited)
    {
        TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, " << name << " heat sink limit off");
        log("heat sink limit off", h);
        heatSinkLimited = false;
    }
    return std::max(low, std::min(out, high));
}

// Turns the power limit into duty limits through V = sqrt(R * P), as a percentage of 23 V. With R
// = 2.0 and 50 W this is 10 V or about 43.5 %, giving limits of -43.5 and 43.5. With 200 W it
// would be 87 %, so the controller's own limits of -52 and 70 remain.
void FennoPeltier::limitDuty(bool keepResistance, bool apply)
{
    // A new start or setpoint drops the measured history and begins again from the default
    // resistance.
    if (!keepResistance)
        resistance.fill(DEFAULT_RESISTANCE);
    const double r = resistance.average();
    const double v = std::sqrt(r * powerLimit);
    const double d = v / FULL_VOLTAGE * 100;
    // dutyMin and dutyMax are the full limits saved by switchOn. Starting from them each time lets
    // the range widen again when the power limit rises.
    const double dmax = std::min(dutyMax, d);
    const double dmin = std::max(dutyMin, -d);
    TRACE_STREAM(fennoPeltierTrace, 2,
                 "FennoPeltier, " << SIDES[index].name << ": Pmax=" << powerLimit << ", Pact=" << power.average()
                                  << ", R=" << r << ", V=" << v << ", Dmin=" << dmin << (dmin == dutyMin ? "!" : "")
                                  << ", Dmax=" << dmax << (dmax == dutyMax ? "!" : ""));
    currentController->setLimits(dmin, dmax);
    // Sends a corrected duty now only if the present one lies outside the new limits; a duty
    // inside them stays until the next tick.
    if (apply)
    {
        if (dmax < duty)
            setPwm(dmax);
        else if (dmin > duty)
            setPwm(dmin);
    }
}

// Runs once per temperature sample. The monitor and the failure check come first and use the
// setpoint that was in force while the current was measured; only then is the next setpoint
// computed.
void FennoPeltier::onSample(FennoTempSig* sample)
{
    // The process keeps the sample until the next one replaces it, which is why sigHandler does
    // not free it.
    latest.reset(sample);
    const SideTable& table = SIDES[index];
    if (on)
    {
        monitor.check(*latest, false);
        // Counts samples of the start phase in which less than half of the wanted current flows,
        // for example 0.8 A at a setpoint of 2 A. Setpoints below 0.1 A are too small to judge.
        // The count need not be consecutive, and the comparison with == reports the error once per
        // switching on, at the fifth such sample.
        if (samplesSinceSwitch < SWITCH_SAMPLES && std::fabs(currentSetpoint) >= 0.1 &&
            std::fabs(currentSetpoint) * 0.5 > std::fabs(current) && ++currentFailures == CURRENT_FAILURES)
        {
            TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, " << table.name << " current failed");
            EventController::sendError(table.currentError, 0);
            log("current failure");
        }
        currentSetpoint = temperatureControl();
        // After a new setpoint the resistance estimate restarts from its default; otherwise the
        // measured average is kept. The limits change here, but the next tick sends the duty.
        limitDuty(!newSetpoint, false);
    }
    else
        currentSetpoint = 0;
    FennoDefinitions::sendRawValue(table.currentSetpointSource, currentSetpoint, false);
    // Sent whether the stage is on or off, so the power process keeps getting values.
    OSUtil::Send(new FennoPowerDataSig(power.average()), powerPid);
    energySum += power.average();
    loadSum += std::fabs(columnTemperature() - heatsinkTemperature());
    // The sums are turned into counter steps only once per COUNTER_SAMPLES samples.
    if (++sampleCount == COUNTER_SAMPLES)
    {
        updateCounters();
        sampleCount = 0;
    }
    // Raised last, so the first sample after a switch still sees 0 in the checks above.
    ++samplesSinceSwitch;
    newSetpoint = false;
}

// Moves whole watt-hours and kelvin-hours from the sums to the counters and leaves the remainder
// for next time. If the energy sum is 2.5 times COUNTER_SAMPLES, 2 are added and 0.5 times
// COUNTER_SAMPLES stays.
void FennoPeltier::updateCounters()
{
    const auto wh = static_cast<int32_t>(std::trunc(energySum / COUNTER_SAMPLES));
    const auto kh = static_cast<int32_t>(std::trunc(loadSum / COUNTER_SAMPLES));
    uint8_t bytes[COUNTER_BYTES];
    // The message holds the energy in its first four bytes and the thermal load in the last four.
    // onMessage reads the stage's counters in the same layout.
    putBig32(bytes, static_cast<uint32_t>(wh));
    putBig32(bytes + 4, static_cast<uint32_t>(kh));
    send(COMMAND_ADD_COUNTERS, bytes, sizeof bytes);
    const char* name = SIDES[index].name;
    // The sum is reduced by exactly what was added, so truncation loses nothing over time.
    if (wh > 0)
    {
        TRACE_STREAM(counterTrace, 1, "FennoCounter, incremented " << name << " total power by " << wh << "Wh");
        energyCounter->add(wh);
        energySum -= wh * static_cast<double>(COUNTER_SAMPLES);
    }
    if (kh > 0)
    {
        TRACE_STREAM(counterTrace, 1, "FennoCounter, incremented " << name << " thermal load by " << kh << "Kh");
        loadCounter->add(kh);
        loadSum -= kh * static_cast<double>(COUNTER_SAMPLES);
    }
}

// Takes this stage's half of a signal that carries both. An unchanged value or the mark for no
// temperature leaves everything as it is, so a change on the other side does not disturb this one.
void FennoPeltier::onSetpoint(const FennoSetpointSig& setpoints)
{
    const double a = index == 0 ? setpoints.left : setpoints.right;
    const bool r = index == 0 ? setpoints.leftRemote : setpoints.rightRemote;
    if (a == setpoint || a == NO_TEMPERATURE)
        return;
    setpoint = a;
    monitor.setSetpoint(a);
    // A moving remote setpoint does not restart the monitor.
    if (remote && r)
        newSetpoint = false;
    else
    {
        TRACE_STREAM(fennoPeltierTrace, 1,
                     "FennoPeltier, " << SIDES[index].name << (r ? " remote setpoint " : " setpoint ") << a << "deg");
        log(r ? "remote setpoint" : "setpoint", a);
        // Read and cleared by the next onSample, which then restarts the resistance estimate.
        newSetpoint = true;
        monitor.check(*latest, true);
    }
    remote = r;
}

void FennoPeltier::onMessage(const CanSlaveAppDataSig& message)
{
    // Messages come over the bus: one of another group, command or length is traced and dropped.
    if (message.getGroup() != SIDES[index].group)
    {
        TRACE_FORCE_STREAM("FennoPeltier: invalid velto group!");
        return;
    }
    switch (message.getCommand())
    {
    case COMMAND_ERROR:
        EventController::sendError(SIDES[index].stageError, 0);
        break;
    // Answers the request sent in initialization phase 6: the values kept by the stage become the
    // starting values of the diagnostic counters.
    case COMMAND_COUNTERS:
    {
        uint8_t bytes[COUNTER_BYTES] = {};
        // Both the stated length and the number of bytes copied must be eight. A short message
        // would otherwise preset part of the counters from the zeros in the buffer.
        if (message.getDataLength() != COUNTER_BYTES || message.copyData(bytes, COUNTER_BYTES) != COUNTER_BYTES)
        {
            TRACE_FORCE_STREAM("FennoPeltier: invalid data!");
            return;
        }
        energyCounter->presetValue(static_cast<int32_t>(big32(bytes)));
        loadCounter->presetValue(static_cast<int32_t>(big32(bytes + 4)));
        break;
    }
    default:
        TRACE_FORCE_STREAM("FennoPeltier: invalid command!");
        break;
    }
}

// The clear event is passed to the stage in any state. The on and off events have separate numbers
// for each side, so a stage ignores those of the other.
void FennoPeltier::onEvent(const EventSignal& event)
{
    const SideTable& table = SIDES[index];
    const int32_t number = event.getEventId();
    if (number == EVENT_CLEAR)
        send(COMMAND_CLEAR, nullptr, 0);
    else if (number == table.eventOn)
    {
        TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, " << table.name << " peltier on");
        log("peltier on");
        switchOn();
    }
    else if (number == table.eventOff)
    {
        TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, " << table.name << " peltier off");
        log("peltier off");
        switchOff();
    }
}

// Needs a setpoint; without one it panics and leaves the stage off. The temperature loop is
// prepared first, because its result is the setpoint with which the current loop starts.
void FennoPeltier::switchOn()
{
    if (setpoint == NO_TEMPERATURE)
    {
        PANIC("FennoPeltier, invalid temperature setpoint!");
        return;
    }
    on = true;
    samplesSinceSwitch = 0;
    currentFailures = 0;
    if (currentLog != nullptr)
        currentLog->enterString("");
    temperatureController->init(0, setpoint - columnTemperature());
    currentSetpoint = temperatureControl();
    // Saved before limitDuty narrows the controller's limits. switchOff restores them, so the next
    // start reads the full range here and not the last power-limited one.
    dutyMin = currentController->getMin();
    dutyMax = currentController->getMax();
    // Starts from the default resistance and sends nothing; the first duty comes with the next
    // tick.
    limitDuty(false, false);
    currentController->init(0, currentSetpoint - current);
    monitor.enable();
    monitor.check(*latest, true);
}

// Sends a zero duty explicitly, because controlTick stops sending once the stage is off and the
// stage would be left with its last value.
void FennoPeltier::switchOff()
{
    setPwm(0);
    currentController->setLimits(dutyMin, dutyMax);
    monitor.disable();
    on = false;
    // Restarted here as well, so the on query reports the time since the last switch in either
    // direction.
    samplesSinceSwitch = 0;
}

// With a second argument the wait is for that temperature, without it for the monitor's ready
// state. Zero or negative seconds pass through waitTicks unchanged.
int32_t FennoPeltier::startWait(TotabSignal& command)
{
    const int32_t seconds = command.getInt(0, 0);
    const char* name = SIDES[index].name;
    if (command.argCount() > 1)
    {
        // The temperature at the start tells checkWait from which side the target will be reached.
        waitStart = columnTemperature();
        waitTarget = command.getFixedPoint(1, 0).toDouble();
        TRACE_STREAM(fennoPeltierTrace, 1,
                     "FennoPeltier, wait " << name << " temp, timeout = " << seconds << "s, temp = " << waitTarget
                                           << "deg");
    }
    else
    {
        // Both values carry the mark for no temperature, which selects the ready state in
        // checkWait.
        waitStart = waitTarget = NO_TEMPERATURE;
        TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, wait " << name << " temp, timeout = " << seconds << "s");
    }
    log("wait temp", seconds, waitTarget == NO_TEMPERATURE ? 0 : waitTarget);
    // A completion still held from an earlier wait goes out before this one starts.
    wait->start(waitTicks(seconds), command.takeSyncSignalIfAny());
    return 0;
}

// Decides whether an armed wait has reached its goal, and is called for each VerifySignal. From 25
// towards 40 degrees it is done at 40 or above, and from 40 towards 25 at 25 or below.
void FennoPeltier::checkWait()
{
    if (!wait->isArmed())
        return;
    bool done = false;
    // A stage that is off ends a wait for readiness at once, since it is not controlling towards
    // any setpoint. A wait for a given temperature goes on, because the column can still drift
    // there.
    if (waitStart == NO_TEMPERATURE || waitTarget == NO_TEMPERATURE)
        done = !on || monitor.isReady();
    else if (waitStart < waitTarget)
        done = columnTemperature() >= waitTarget;
    else
        done = columnTemperature() <= waitTarget;
    if (!done)
        return;
    TRACE_STREAM(fennoPeltierTrace, 1,
                 "FennoPeltier, wait " << SIDES[index].name << " temp done" << (on ? "" : " (uncontrolled)"));
    log("wait temp done");
    // Cancelling is also how a successful wait ends, so the time-out no longer applies.
    wait->cancel();
}

// Compares the token with this stage's own numbers, performs the command and returns it to its
// sender in every case. Only reply code 0 is acknowledged.
void FennoPeltier::onCommand(TotabSignal& command)
{
    int32_t reply = 0;
    const int32_t number = command.getToken();
    const char* name = SIDES[index].name;
    if (number == token(index, PWM))
    {
        // A manual duty is refused while the control is on, because the next tick would overwrite
        // it.
        if (on)
            reply = REPLY_STAGE_ON;
        else
            setPwm(command.getFixedPoint(0, 0).toDouble());
    }
    else if (number == token(index, WAIT))
        reply = startWait(command);
    else if (number == token(index, WAIT_QUERY))
        // Whole seconds, rounded up, counted in 64 bits: the longest wait has almost 2^31 ticks.
        (void)command.setInt(static_cast<int32_t>((static_cast<int64_t>(wait->remainingTime()) + 9) / 10), 0, 0);
    else if (number == token(index, WAIT_STOP))
    {
        TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, wait " << name << " temp stopped");
        log("wait temp stopped");
        wait->cancel();
    }
    else if (number == token(index, ON_QUERY))
    {
        char text[32];
        // One temperature sample counts as one second: 3725 samples are shown as 01:02:05.
        const unsigned long seconds = samplesSinceSwitch;
        std::snprintf(text, sizeof text, "%02lu:%02lu:%02lu", seconds / 3600, seconds / 60 % 60, seconds % 60);
        (void)command.setInt(on ? 1 : 0, 0, 0);
        (void)command.setStr(text, 1, 0);
    }
    else if (number == token(index, COUNTER_RESET))
    {
        // Clears the counters kept by the stage as well as the local ones; otherwise the next
        // start would read the old values back.
        send(COMMAND_RESET_COUNTERS, nullptr, 0);
        for (DiagCounter* counter : {energyCounter.get(), loadCounter.get()})
        {
            counter->presetValue(0);
            counter->presetTotal(0);
        }
    }
    else if (number == token(index, READY_DELTA))
    {
        const double value = command.getFixedPoint(0, 0).toDouble();
        TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, " << name << " ready delta " << value << "K");
        log("ready delta", value);
        monitor.setReadyDelta(value);
        // A changed tolerance can alter the ready state straight away, so the last sample is
        // judged again without waiting for a new one.
        monitor.check(*latest, false);
    }
    else if (number == token(index, EQUILIBRATION))
    {
        const int32_t value = command.getInt(0, 0);
        TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, " << name << " equilibration time " << value << "s");
        log("equilibration time", value);
        monitor.setEquilibrationTime(value);
    }
    else
        reply = REPLY_UNKNOWN;
    command.setReplyCode(reply);
    command.setAck(reply == 0 ? 1 : 0);
    command.ReturnToSender();
}

// Ends a running wait when an abort begins. The signal is finalized in every case, also when no
// wait is running or wait has not been created yet.
void FennoPeltier::DefaultAbortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr && wait != nullptr && wait->remainingTime() > 0)
    {
        TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, wait " << SIDES[index].name << " temp aborted");
        log("wait temp aborted");
        wait->cancel();
    }
    signal->Finalize();
}

// Called in phase 2, before the counter request of phase 6, so the counters exist when the stage's
// answer presets them.
void FennoPeltier::createDiagnosis()
{
    const SideTable& table = SIDES[index];
    eventLog = std::make_unique<DiagBuffer>(table.eventLog, "%s, %.3f, %.3f", 0, 100, 0, 4);
    eventLog->enterString("PeltierEvent, Param1, Param2");
    // The monitor gets a plain pointer while this process keeps ownership, so the buffer has to
    // outlive the monitor's use of it.
    monitor.setEventLog(eventLog.get());
    currentLog = std::make_unique<DiagBuffer>(table.currentLog, "%.3f, %.3f, %.3f", 0, 120, 1, 4);
    currentLog->setHeader("Voltage, CurrentSet, CurrentMeas");
    energyCounter = std::make_unique<DiagCounter>(table.energyCounter, 0, 0);
    loadCounter = std::make_unique<DiagCounter>(table.loadCounter, 0, 0);
}

// Phase 1 collects the process ids that phase 2 and the control need, phase 2 registers and
// creates objects, and phase 6 starts the ticks. The base class gets the signal after each phase.
void FennoPeltier::DefaultInitHandler(InitSignal* signal)
{
    const SideTable& table = SIDES[index];
    switch (signal->getPhase())
    {
    case 1:
        // Only the left stage looks up the other one, since ticks are passed on in that direction
        // alone.
        if (side == Side::LEFT)
            rightPid = signal->getPid(SIDES[1].process);
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
        powerPid = signal->getPid("FennoPower");
        break;
    case 2:
    {
        // The left stage also calls registerCommands(), so this happens once and not once per
        // stage.
        if (side == Side::LEFT)
        {
            registerCommands();
            Parser::registerSyntaxList(sizeof LEFT_COMMANDS / sizeof LEFT_COMMANDS[0], LEFT_COMMANDS);
        }
        else
            Parser::registerSyntaxList(sizeof RIGHT_COMMANDS / sizeof RIGHT_COMMANDS[0], RIGHT_COMMANDS);
        for (const ParameterDescription& parameter : PARAMETERS[index])
            ParameterHandler::registerParameter(&parameter, table.process, nullptr, false, -1);
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), table.group), canSlaveProxyPid);
        wait = std::make_unique<WaitFProcess>(GetPid(), 0, table.pendingTrigger, table.doneTrigger, table.timeoutError,
                                              true);
        // Has the wait checked on every tenth of its 100 ms ticks, which is once a second.
        wait->setCheckDivider(WAIT_CHECK_TICKS);
        createDiagnosis();
        break;
    }
    case 3:
        // The default sample until the first measurement.
        latest.reset(new FennoTempSig());
        break;
    case 6:
        // Asks the stage for its stored counters; the answer arrives later in onMessage.
        send(COMMAND_COUNTERS, nullptr, 0);
        // One timer serves both stages. The test for null keeps a repeated phase 6 from starting a
        // second one, which would double the control rate.
        if (side == Side::LEFT && timer == nullptr)
        {
            OSUtil::SetTimeBase(TIME_BASE_MS);
            timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
        }
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

// The timer stops in phase 1, ahead of the removal of the parameters in phase 5. As the right
// stage lives on forwarded ticks, this ends its control ticks too.
void FennoPeltier::DefaultDeInitHandler(DeInitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        if (timer != nullptr)
            OSUtil::KillTimer(timer);
        // Cleared so that a repeated phase 1 does not kill the timer twice and a later phase 6 can
        // start a new one.
        timer = nullptr;
        break;
    case 5:
        for (const ParameterDescription& parameter : PARAMETERS[index])
            ParameterHandler::unregisterParameter(&parameter, parameter.rows[0].token, SIDES[index].process);
        break;
    default:
        break;
    }
    AppProcess::DefaultDeInitHandler(signal);
}
