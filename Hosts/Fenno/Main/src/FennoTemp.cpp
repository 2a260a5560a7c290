/*
 * Turns the raw sensor messages from the CAN proxy into corrected temperatures for the left and
 * right zones and sends them to the processes that use them. sigHandler receives everything:
 * sensor messages drive the calculation, while setpoints, events and operator commands change the
 * members that the next message uses. Each zone passes through sensor offsets, blending, heat sink
 * correction and setpoint calibration, in that order. Calibrations are stored through the proxy
 * and the correction factor in NVRAM. Startup runs in phases: look up processes, register, read
 * the calibrations, then start the sensor stream.
 */
#include "FennoTemp.h"

#include "CanSlaveAppSig.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FennoDefinitions.h"
#include "FennoMain.h"
#include "FennoSetpointSig.h"
#include "FennoTempSig.h"
#include "FixedPoint.h"
#include "InitSignal.h"
#include "NVRAMHandler.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "SignalHandle.h"
#include "SlidingLineFit.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* NAME = "FennoTemp";
// The group byte 0x81 read as a signed number, so the received byte is cast to int8_t before it is
// compared.
constexpr int8_t GROUP_SIGNED = -127;
// Six sensors of four bytes each.
constexpr uint8_t MESSAGE_LENGTH = 24;
constexpr uint8_t COMMAND_START = 0;
constexpr uint8_t COMMAND_SENSORS = 1;
// The right zone's commands are the left zone's plus 2: reads are 2 and 4, stores 3 and 5.
constexpr uint8_t COMMAND_READ_LEFT = 2;
constexpr uint8_t COMMAND_STORE_LEFT = 3;
constexpr int32_t CALIBRATION_WAIT_MS = 5000;
constexpr double RAW_SCALE = 10000.0;
// The weight of a new heat sink reading; the filter settles with a time constant of about 244
// messages, some four minutes at one a second.
constexpr double HEATSINK_GAIN = 0.0041;
constexpr double LARGEST_SENSOR_OFFSET = 1.4;
constexpr double LARGEST_CALIBRATION_OFFSET = 2.0;
constexpr double SMALLEST_CALIBRATION_SPAN = 20.0;
constexpr double LARGEST_CORRECTION = 0.05;
constexpr int32_t MESSAGES_PER_ENTRY = 60;
constexpr int32_t LATENESS_REPORTED_MS = 99;
constexpr uint32_t PERIOD_MS = 1000;
// Ten minutes of messages at one a second.
constexpr int32_t AMBIENT_SAMPLES = 600;
constexpr int32_t WEIGHT_SAMPLES = 10;
constexpr uint32_t DRIFT_SAMPLES = 10;
constexpr int32_t REPLY_RANGE = 502;
constexpr int32_t REPLY_UNKNOWN = 503;
constexpr int32_t EVENT_CLEAR_LATCHES = 128;
constexpr int32_t EVENT_CONDENSATION_ON = 139;
constexpr int32_t EVENT_CONDENSATION_OFF = 140;
constexpr const char* CORRECTION_BLOCK = "AcorFactor";
constexpr size_t CORRECTION_SIZE = 8;

// Sensor order: left upper, right upper, left lower, right lower, left heat sink, right heat sink.
constexpr int UPPER[] = {0, 1};
constexpr int LOWER[] = {2, 3};
constexpr int HEATSINK[] = {4, 5};

enum Token : int32_t
{
    // A token ties a row of COMMAND_ROWS to its case in onCommand; a new command needs all three.
    SENS = 21000,
    SENS_QUERY,
    DRIFT_QUERY,
    LSOF,
    LSOF_QUERY,
    LSOF_CLEAR,
    ACT_LSOF,
    LCLB,
    LCLB_QUERY,
    LCLB_CLEAR,
    RCLB,
    RCLB_CLEAR,
    RCLB_QUERY,
    ACT_LCLB,
    ACOR,
    ACOR_QUERY,
    RSOF,
    RSOF_QUERY,
    RSOF_CLEAR,
    ACT_RSOF,
    ACT_RTMP,
    ACT_RCLB,
    ACT_ACOR,
    ACT_AMB,
    ACT_LUHX,
    ACT_LLHX,
    ACT_RUHX,
    ACT_RLHX,
    ACT_LHS,
    ACT_RHS,
    ACT_TEMP,
};

constexpr uint32_t QUERY = 0x1;
// Set on the rows that begin with a tilde; their queries carry it in place of QUERY.
constexpr uint32_t NON_OFFICIAL = 0x400;
constexpr uint32_t SETTING = 0x4000;
// LSOF and RSOF take no value: their argument is an output, the difference that setSensorOffset
// measured.
const SyntaxTableEntry COMMAND_ROWS[] = {
    {"~SENS <inout:Int_0_255>", SENS, NAME, nullptr, NON_OFFICIAL},
    {"~SENS? <out:Int_0_255>", SENS_QUERY, NAME, nullptr, NON_OFFICIAL},
    {"ACT:DRIFT? <out:Fixed_Min_Max_3><out:Fixed_Min_Max_3>", DRIFT_QUERY, NAME, nullptr, QUERY},
    {"LSOF <out:Fixed_Min_Max_3>", LSOF, NAME, nullptr, SETTING},
    {"LSOF? <out:Fixed_Min_Max_3>", LSOF_QUERY, NAME, nullptr, QUERY},
    {"LSOF:CLEAR", LSOF_CLEAR, NAME, nullptr, SETTING},
    {"ACT:LSOF? <out:Fixed_Min_Max_3>", ACT_LSOF, NAME, nullptr, QUERY},
    {"LCLB <inout:FennoCalibSetpoint><inout:Fixed_-2_2_3>[<inout:FennoCalibSetpoint><inout:Fixed_-2_2_3>]", LCLB, NAME,
     nullptr, SETTING},
    {"LCLB? <out:FennoCalibSetpoint><out:Fixed_-2_2_3>[<out:FennoCalibSetpoint><out:Fixed_-2_2_3>]", LCLB_QUERY, NAME,
     nullptr, QUERY},
    {"LCLB:CLEAR", LCLB_CLEAR, NAME, nullptr, SETTING},
    {"RCLB <inout:FennoCalibSetpoint><inout:Fixed_-2_2_3>[<inout:FennoCalibSetpoint><inout:Fixed_-2_2_3>]", RCLB, NAME,
     nullptr, SETTING},
    {"RCLB:CLEAR", RCLB_CLEAR, NAME, nullptr, SETTING},
    {"RCLB? <out:FennoCalibSetpoint><out:Fixed_-2_2_3>[<out:FennoCalibSetpoint><out:Fixed_-2_2_3>]", RCLB_QUERY, NAME,
     nullptr, QUERY},
    {"ACT:LCLB? <out:Fixed_Min_Max_3>", ACT_LCLB, NAME, nullptr, QUERY},
    {"~ACOR <inout:Fixed_Min_Max_2>", ACOR, NAME, nullptr, NON_OFFICIAL},
    {"~ACOR? <out:Fixed_Min_Max_2>", ACOR_QUERY, NAME, nullptr, NON_OFFICIAL},
    {"RSOF <out:Fixed_Min_Max_3>", RSOF, NAME, nullptr, SETTING},
    {"RSOF? <out:Fixed_Min_Max_3>", RSOF_QUERY, NAME, nullptr, QUERY},
    {"RSOF:CLEAR", RSOF_CLEAR, NAME, nullptr, SETTING},
    {"ACT:RSOF? <out:Fixed_Min_Max_3>", ACT_RSOF, NAME, nullptr, QUERY},
    {"ACT:RTMP? <out:Fixed_Min_Max_3>", ACT_RTMP, NAME, nullptr, QUERY},
    {"ACT:RCLB? <out:Fixed_Min_Max_3>", ACT_RCLB, NAME, nullptr, QUERY},
    {"ACT:ACOR? <out:Fixed_Min_Max_3><out:Fixed_Min_Max_3>", ACT_ACOR, NAME, nullptr, QUERY},
    {"ACT:AMB? <out:Fixed_Min_Max_3>", ACT_AMB, NAME, nullptr, QUERY},
    {"ACT:LUHX? <out:Fixed_Min_Max_3>", ACT_LUHX, NAME, nullptr, QUERY},
    {"ACT:LLHX? <out:Fixed_Min_Max_3>", ACT_LLHX, NAME, nullptr, QUERY},
    {"ACT:RUHX? <out:Fixed_Min_Max_3>", ACT_RUHX, NAME, nullptr, QUERY},
    {"ACT:RLHX? <out:Fixed_Min_Max_3>", ACT_RLHX, NAME, nullptr, QUERY},
    {"ACT:LHS? <out:Fixed_Min_Max_3>", ACT_LHS, NAME, nullptr, QUERY},
    {"ACT:RHS? <out:Fixed_Min_Max_3>", ACT_RHS, NAME, nullptr, QUERY},
    {"ACT:TEMP? <out:Fixed_Min_Max_3>", ACT_TEMP, NAME, nullptr, QUERY},
};

// Phase 1 of the startup turns these names into process ids for publish.
const char* const RECEIVERS[] = {"FennoPeltierLeft", "FennoPeltierRight", "FennoPower", "FennoFan", "FennoColumn"};
const char* const SIDE_NAMES[] = {"left", "right"};

TraceScope scope(NAME);

// Writes one output argument of a command; index is its place in the syntax row, and decimals
// should match that row's format.
void answer(TotabSignal& command, double value, uint32_t index = 0, int32_t decimals = 3)
{
    (void)command.setFixedPoint(FennoDefinitions::toFixedPoint(value, decimals), index, 0);
}

// The correction factor's eight bytes, the most significant first.
std::array<uint8_t, CORRECTION_SIZE> toBytes(double value)
{
    uint64_t bits = 0;
    // memcpy gives the bit pattern without breaking the aliasing rules; shifting it then gives the
    // same bytes whatever the machine's byte order. 1.0 becomes 3F F0 and six zero bytes.
    std::memcpy(&bits, &value, sizeof bits);
    std::array<uint8_t, CORRECTION_SIZE> bytes = {};
    for (size_t i = 0; i < CORRECTION_SIZE; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * (CORRECTION_SIZE - 1 - i)));
    return bytes;
}

// The inverse of toBytes: the first byte ends up in the highest position.
double fromBytes(const std::array<uint8_t, CORRECTION_SIZE>& bytes)
{
    uint64_t bits = 0;
    for (const uint8_t byte : bytes)
        bits = bits << 8 | byte;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
}  // namespace

FennoTemp::Zone::Zone(size_t fitWindow) : weight(WEIGHT_SAMPLES), fit(std::make_unique<SlidingLineFit>(fitWindow))
{
    // Starts the averaged weight at the plain mean of the upper and lower sensor, so the first
    // messages do not pull it up from zero.
    weight.fill(0.5);
}

FennoTemp::Zone::~Zone() = default;

// alarms reports through these three callbacks. The last one holds this object's address, so
// alarms must stay with the object it was built in.
FennoTemp::FennoTemp()
    : AppProcess(NAME, PRIORITY, STACK_SIZE, 1), ambientFilter(AMBIENT_SAMPLES), zones{Zone(DRIFT_SAMPLES), Zone(DRIFT_SAMPLES)},
      alarms({[](int32_t number) { EventController::sendError(number, 0); },
              [](int32_t number) { EventController::sendTrigger(number); },
              [this](const char* change) { condensationEntry(change); }})
{
}

FennoTemp::~FennoTemp() = default;

// Each branch settles who disposes of the signal: it is freed, held by a handle until the end of
// the branch, returned to its sender by onCommand, or passed on to handleSystemSignal. A new
// branch must do one of these exactly once.
void FennoTemp::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
        signal->free();
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(message);
        sensorMessage(*message);
    }
    else if (auto* setpoints = signalCast<FennoSetpointSig>(signal))
    {
        // Only stored here; zoneTemperature uses them from the next sensor message on. The remote
        // and separated flags play no part.
        zones[0].setpoint = setpoints->left;
        zones[1].setpoint = setpoints->right;
        signal->free();
    }
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        SignalHandle<EventSignal> held(event);
        onEvent(*event);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(*command);
    else
        handleSystemSignal(signal);
}

void FennoTemp::onEvent(const EventSignal& event)
{
    switch (event.getEventId())
    {
    case EVENT_CLEAR_LATCHES:
        alarms.clearLatches();
        break;
    case EVENT_CONDENSATION_ON:
        // The flag is written into the condensation log entries; it does not switch the
        // condensation check in sensorMessage on or off.
        condensationMode = true;
        break;
    case EVENT_CONDENSATION_OFF:
        condensationMode = false;
        break;
    default:
        break;
    }
}

// Runs the whole calculation for one message. Everything is checked before any member changes, so
// a dropped message leaves the last temperatures, filters and timing as they were.
void FennoTemp::sensorMessage(CanSlaveAppDataSig& message)
{
    // Messages come over the bus: one of another group, command or length is traced and dropped.
    if (static_cast<int8_t>(message.getGroup()) != GROUP_SIGNED)
    {
        TRACE_FORCE_STREAM("FennoTemp: invalid group!");
        return;
    }
    // readCalibration takes its answers directly while it waits; one that gets here came after
    // that wait had ended. The two values are the left and right read commands.
    if (message.getCommand() == COMMAND_READ_LEFT || message.getCommand() == COMMAND_READ_LEFT + 2)
    {
        TRACE_FORCE_STREAM("FennoTemp: calibration answer after its wait, dropped");
        return;
    }
    if (message.getCommand() != COMMAND_SENSORS)
    {
        TRACE_FORCE_STREAM("FennoTemp: invalid command!");
        return;
    }
    uint8_t bytes[MESSAGE_LENGTH] = {};
    // The declared length and the number of bytes copied must both match, otherwise part of the
    // buffer would be decoded as zeros.
    if (message.getDataLength() != MESSAGE_LENGTH || message.copyData(bytes, MESSAGE_LENGTH) != MESSAGE_LENGTH)
    {
        TRACE_FORCE_STREAM("FennoTemp: invalid data!");
        return;
    }

    const uint32_t now = OSUtil::GetMsTicks();
    // The first message has nothing to be compared with. The unsigned subtraction stays right when
    // the tick counter wraps, and the cast makes early messages negative: a gap of 1130 ms gives
    // 130, one of 980 ms gives -20.
    if (previousMessage)
        largestLateness = std::max(largestLateness, static_cast<int32_t>(now - previousMs - PERIOD_MS));
    previousMessage = true;
    previousMs = now;

    std::array<double, SENSORS> raw = {};
    for (int32_t i = 0; i < SENSORS; ++i)
    {
        // Most significant byte first. The first byte is widened to unsigned before its shift,
        // since a set top bit would not fit an int. The bytes 00 03 D0 90 are 250000, which is
        // 25.0 degrees.
        const auto value = static_cast<int32_t>(static_cast<uint32_t>(bytes[4 * i]) << 24 | bytes[4 * i + 1] << 16 |
                                                bytes[4 * i + 2] << 8 | bytes[4 * i + 3]);
        // A raw 0 stands for a sensor without a reading, so NO_READING is stored instead of zero
        // degrees.
        raw[i] = sensors[i].raw = value == 0 ? NO_READING : value / RAW_SCALE;
    }
    // Gets the values as measured, before any offset, so a calibration cannot hide a sensor fault.
    alarms.checkSensors(raw);

    // An average of exactly 0 is taken as a filter not yet started. Filling it with the board
    // temperature gives a usable ambient at once instead of a slow climb from 0. It must come
    // before add, which would change the average.
    if (ambientFilter.average() == 0)
        ambientFilter.fill(FennoMain::boardTemperature());
    ambientFilter.add(FennoMain::leakTemperature());
    ambient = ambientFilter.average();

    // ambient must be up to date before this loop, because zoneTemperature compares the setpoint
    // with it.
    for (int zone = 0; zone < 2; ++zone)
    {
        Zone& z = zones[zone];
        const double heatsink = sensors[HEATSINK[zone]].value();
        // The first reading is taken whole, since starting from 0 would take many minutes to
        // settle. After that a filtered 25 with a reading of 35 moves to 25.041.
        z.heatsink = z.heatsinkStarted ? HEATSINK_GAIN * heatsink + (1 - HEATSINK_GAIN) * z.heatsink : heatsink;
        z.heatsinkStarted = true;
        double temperature = zoneTemperature(zone, sensors[UPPER[zone]].value(), sensors[LOWER[zone]].value());
        // Moves the result by a fraction of its distance to the heat sink: 35 against 25 with a
        // factor of 0.02 adds 0.2 degrees. The filtered heat sink value keeps short swings out of
        // the zone temperature.
        z.ambientCorrection = (z.heatsink - temperature) * correctionFactor;
        temperature += z.ambientCorrection;
        // Looked up at the temperature after the heat sink correction, before the calibration
        // itself is added.
        z.calibrationOffset = z.calibration.offsetAt(temperature);
        z.temperature = temperature + z.calibrationOffset;
        z.fit->add(z.temperature);
        double slope = 0;
        double intercept = 0;
        // The slope is per message; times 60 it is degrees per minute at one message a second.
        // Without a valid fit the drift is 0.
        z.drift = z.fit->fit(slope, intercept) ? slope * 60 : 0;
    }

    FennoDefinitions::sendRawValues(
        0, {ambient, zones[0].temperature, zones[0].calibrationOffset, sensors[0].value(), sensors[2].value(),
            zones[0].heatsink, zones[1].temperature, zones[1].calibrationOffset, sensors[1].value(), sensors[3].value(),
            zones[1].heatsink},
        false);
    // Both zones must be finished by now: condensationEntry logs the members, not values handed to
    // it, so an earlier check would log old temperatures.
    alarms.checkTemperatures(zones[0].temperature, zones[1].temperature, zones[0].heatsink, zones[1].heatsink);
    alarms.checkCondensation(ambient, zones[0].temperature, zones[1].temperature);
    publish();

    // Once in 60 messages, about a minute, the temperatures are logged. The largest lateness is
    // logged only from 100 ms up, but starts again from 0 each time, so an entry covers just its
    // own minute.
    if (++messageCount >= MESSAGES_PER_ENTRY)
    {
        heatex->enter(nullptr, ambient, zones[0].temperature, zones[1].temperature, zones[0].heatsink, zones[1].heatsink);
        if (largestLateness > LATENESS_REPORTED_MS)
            jitter->enter(nullptr, largestLateness);
        largestLateness = 0;
        messageCount = 0;
    }
}

// Combines a zone's two sensors by sensorMode: upper, lower, their mean, or for any other mode a
// blend that depends on the setpoint. Only the blend advances the averaged weight, so after a
// change of mode it carries on from its old value.
double FennoTemp::zoneTemperature(int zone, double upper, double lower)
{
    switch (sensorMode)
    {
    case 0:
        return upper;
    case 1:
        return lower;
    case 2:
        return (upper + lower) / 2;
    default:
    {
        Zone& z = zones[zone];
        double w = 0.5;
        // Until a setpoint arrives the weight stays 0.5, which makes the blend the plain mean.
        if (z.setpoint != NO_READING)
        {
            const double d = z.setpoint - ambient;
            // Rises linearly from 0 at 20 degrees below ambient to 1 at 20 above, so it has no
            // jump at the ends. A setpoint 10 above ambient gives (10 + 20) / 40 = 0.75.
            w = d < -20 ? 0 : d < 20 ? (d + 20) / 40 : 1;
        }
        // Averaged, so that a setpoint change shifts the blend over several messages instead of
        // making the reported temperature jump.
        z.weight.add(w);
        const double e = z.weight.average();
        // A high weight favours the cooler sensor, a low one the warmer. With 0.75 and readings of
        // 50 and 48 the result is 0.25 * 50 + 0.75 * 48 = 48.5.
        return (1 - e) * std::max(upper, lower) + e * std::min(upper, lower);
    }
    }
}

void FennoTemp::condensationEntry(const char* change)
{
    // Any text other than this one counts as a return above the limit.
    const bool below = std::strcmp(change, "condensation") == 0;
    TRACE_STREAM(scope, 1, "FennoTemp, " << (below ? "below" : "above") << " condensation limit");
    condensation->enter(nullptr, change, condensationMode ? '1' : '0', ambient, zones[0].temperature, zones[1].temperature);
}

void FennoTemp::publish()
{
    for (int zone = 0; zone < 2; ++zone)
    {
        const Zone& z = zones[zone];
        TRACE_STREAM(scope, 2, "FennoTemp, " << SIDE_NAMES[zone] << ": SET=" << z.setpoint << ", HX=" << z.temperature
                                             << ", HS=" << z.heatsink << ", DRF=" << z.drift << ", AMB=" << ambient);
    }
    for (const int32_t receiver : receivers)
    {
        // A new signal for each receiver, because a sent signal belongs to the process that gets
        // it and cannot be shared.
        auto* values = new FennoTempSig();
        values->ambient = ambient;
        values->left = zones[0].temperature;
        values->right = zones[1].temperature;
        values->leftHeatsink = zones[0].heatsink;
        values->rightHeatsink = zones[1].heatsink;
        values->leftDrift = zones[0].drift;
        values->rightDrift = zones[1].drift;
        OSUtil::Send(values, receiver);
    }
}

// Answers one operator command. A case only fills in outputs and sets reply; the common end turns
// a reply of 0 into an acknowledge and returns the signal, so no case may return early or send it
// back itself.
void FennoTemp::onCommand(TotabSignal& command)
{
    int32_t reply = 0;
    const int32_t token = command.getToken();
    switch (token)
    {
    case SENS:
        // A number from 4 up leaves the mode as it is, and the reply stays 0.
        if (command.getInt(0, 0) < 4)
            sensorMode = command.getInt(0, 0);
        break;
    case SENS_QUERY:
        (void)command.setInt(sensorMode, 0, 0);
        break;
    case DRIFT_QUERY:
        answer(command, zones[0].drift, 0);
        answer(command, zones[1].drift, 1);
        break;
    case LSOF:
    case RSOF:
        reply = setSensorOffset(token == LSOF ? 0 : 1, command);
        break;
    case LSOF_QUERY:
    case RSOF_QUERY:
        answer(command, zones[token == LSOF_QUERY ? 0 : 1].calibration.sensorOffset);
        break;
    case LSOF_CLEAR:
    case RSOF_CLEAR:
    {
        const int zone = token == LSOF_CLEAR ? 0 : 1;
        zones[zone].calibration.sensorOffset = 0;
        // The cleared offset must also be taken out of the two sensors, which hold their own
        // halves of it.
        applySensorOffset(zone);
        storeCalibration(zone, true);
        break;
    }
    case ACT_LSOF:
    case ACT_RSOF:
    {
        const int zone = token == ACT_LSOF ? 0 : 1;
        // Taken from value(), unlike the raw difference that LSOF and RSOF measure.
        answer(command, sensors[UPPER[zone]].value() - sensors[LOWER[zone]].value());
        break;
    }
    case LCLB:
    case RCLB:
        reply = setCalibration(token == LCLB ? 0 : 1, command);
        break;
    case LCLB_QUERY:
    case RCLB_QUERY:
        answerCalibration(token == LCLB_QUERY ? 0 : 1, command);
        break;
    case LCLB_CLEAR:
    case RCLB_CLEAR:
    {
        const int zone = token == LCLB_CLEAR ? 0 : 1;
        // The sensor offset has its own clear command, so it is kept while the setpoint
        // calibration goes back to its defaults.
        const double sensorOffset = zones[zone].calibration.sensorOffset;
        zones[zone].calibration = {};
        zones[zone].calibration.sensorOffset = sensorOffset;
        storeCalibration(zone, false);
        break;
    }
    case ACT_LCLB:
    case ACT_RCLB:
        answer(command, zones[token == ACT_LCLB ? 0 : 1].calibrationOffset);
        break;
    case ACOR:
    {
        const double factor = command.getFixedPoint(0, 0).toDouble();
        // A factor outside -0.05 to 0.05 is refused with REPLY_RANGE, and both the active and the
        // stored factor stay unchanged.
        if (factor < -LARGEST_CORRECTION || factor > LARGEST_CORRECTION)
            reply = REPLY_RANGE;
        else
        {
            correctionFactor = factor;
            writeCorrectionFactor();
        }
        break;
    }
    case ACOR_QUERY:
        answer(command, correctionFactor, 0, 2);
        break;
    case ACT_RTMP:
        answer(command, zones[1].temperature);
        break;
    case ACT_ACOR:
        answer(command, zones[0].ambientCorrection, 0);
        answer(command, zones[1].ambientCorrection, 1);
        break;
    case ACT_AMB:
        answer(command, ambient);
        break;
    case ACT_LUHX:
        answer(command, sensors[0].value());
        break;
    case ACT_LLHX:
        answer(command, sensors[2].value());
        break;
    case ACT_RUHX:
        answer(command, sensors[1].value());
        break;
    case ACT_RLHX:
        answer(command, sensors[3].value());
        break;
    case ACT_LHS:
        answer(command, sensors[4].value());
        break;
    case ACT_RHS:
        answer(command, sensors[5].value());
        break;
    case ACT_TEMP:
        answer(command, zones[0].temperature);
        break;
    default:
        reply = REPLY_UNKNOWN;
        break;
    }
    command.setReplyCode(reply);
    command.setAck(reply == 0 ? 1 : 0);
    command.ReturnToSender();
}

// Takes the present difference between a zone's upper and lower sensor as its offset. A difference
// above 1.4 degrees is refused with an error number for the side, and the old offset stays in use.
int32_t FennoTemp::setSensorOffset(int zone, TotabSignal& command)
{
    // Raw values, so an offset already in use does not enter the new measurement.
    const double d = sensors[UPPER[zone]].raw - sensors[LOWER[zone]].raw;
    // Written before the limit check, so the operator sees the difference even when it is refused.
    answer(command, d);
    if (std::fabs(d) > LARGEST_SENSOR_OFFSET)
        return zone == 0 ? 32056 : 32057;
    zones[zone].calibration.sensorOffset = d;
    applySensorOffset(zone);
    storeCalibration(zone, true);
    return 0;
}

void FennoTemp::applySensorOffset(int zone)
{
    const double d = zones[zone].calibration.sensorOffset;
    sensors[UPPER[zone]].offset = -d / 2;
    sensors[LOWER[zone]].offset = d / 2;
}

// Takes one or two pairs of setpoint and offset. All checks come before the first assignment, so a
// refused command leaves the old calibration complete.
int32_t FennoTemp::setCalibration(int zone, TotabSignal& command)
{
    const double lowerSetpoint = command.getFixedPoint(0, 0).toDouble();
    const double lowerOffset = command.getFixedPoint(1, 0).toDouble();
    // With a single pair both points are the same; answerCalibration recognises a one-point
    // calibration by the equal setpoints.
    double upperSetpoint = lowerSetpoint;
    double upperOffset = lowerOffset;
    // The second point must lie at least 20 degrees above the first: 20.0 and 40.0 pass, 20.0 and
    // 39.9 are refused. Points in the wrong order give a negative span and are refused as well.
    if (command.argCount() > 2)
    {
        upperSetpoint = command.getFixedPoint(2, 0).toDouble();
        upperOffset = command.getFixedPoint(3, 0).toDouble();
        // Compared in tenths, the setpoints' own steps.
        if (std::lround(upperSetpoint * 10) - std::lround(lowerSetpoint * 10) < std::lround(SMALLEST_CALIBRATION_SPAN * 10))
            return 32059;
    }
    FennoCalibration& calibration = zones[zone].calibration;
    calibration.lowerSetpoint = lowerSetpoint;
    calibration.lowerOffset = lowerOffset;
    calibration.upperSetpoint = upperSetpoint;
    calibration.upperOffset = upperOffset;
    storeCalibration(zone, false);
    return 0;
}

void FennoTemp::answerCalibration(int zone, TotabSignal& command) const
{
    const FennoCalibration& calibration = zones[zone].calibration;
    answer(command, calibration.lowerSetpoint, 0, 1);
    answer(command, calibration.lowerOffset, 1);
    // The optional second pair is left out for a one-point calibration, as the brackets in the
    // syntax row allow.
    if (calibration.upperSetpoint != calibration.lowerSetpoint)
    {
        answer(command, calibration.upperSetpoint, 2, 1);
        answer(command, calibration.upperOffset, 3);
    }
}

// Sends the zone's whole calibration to the proxy, then reports and logs the change. sensorChange
// selects only the event number and the log text; the block holds both parts either way. No answer
// is awaited.
void FennoTemp::storeCalibration(int zone, bool sensorChange)
{
    const FennoCalibration& c = zones[zone].calibration;
    TRACE_STREAM(scope, 1, "FennoTemp, " << SIDE_NAMES[zone] << " calibration stored: sensOff=" << c.sensorOffset
                                         << ", lowerSet=" << c.lowerSetpoint << ", lowerOff=" << c.lowerOffset
                                         << ", upperSet=" << c.upperSetpoint << ", upperOff=" << c.upperOffset);
    FennoCalibration::Block block = c.toBlock();
    // The signal is read after this function has returned, so it gets a heap copy and not the
    // local block. It is not deleted here.
    auto* data = new uint8_t[FennoCalibration::BLOCK_SIZE];
    std::copy(block.begin(), block.end(), data);
    OSUtil::Send(new CanSlaveAppDataSig(GROUP, static_cast<uint8_t>(COMMAND_STORE_LEFT + 2 * zone), data,
                                        FennoCalibration::BLOCK_SIZE),
                 canSlaveProxyPid);
    // Sensor offsets use 32050 for left and 32051 for right, setpoint calibrations 32052 and
    // 32053.
    const int32_t number = sensorChange ? 32050 + zone : 32052 + zone;
    // Tells a set calibration from a cleared one; setting offsets of 0 therefore counts as
    // cleared.
    const bool nonZero = sensorChange ? c.sensorOffset != 0 : (c.lowerOffset != 0 || c.upperOffset != 0);
    EventController::sendEvent('V', number, nonZero ? 1 : 0);
    const char* kind = sensorChange ? (zone == 0 ? "LSOF" : "RSOF") : (zone == 0 ? "LCLB" : "RCLB");
    calibrationLog->enter(nullptr, kind, nonZero ? '1' : '0');
}

// Fetches one zone's calibration during startup and blocks for up to five seconds. On a timeout or
// an unusable answer the zone keeps the values it has.
void FennoTemp::readCalibration(int zone)
{
    const auto command = static_cast<uint8_t>(COMMAND_READ_LEFT + 2 * zone);
    auto* request = new CanSlaveAppDataSig(GROUP, command, nullptr, 0);
    CanSlaveAppDataSig* reply = CanSlaveAppDataSig::sendAndWaitReply(request, canSlaveProxyPid, CALIBRATION_WAIT_MS);
    if (reply == nullptr)
        return;
    SignalHandle<CanSlaveAppDataSig> held(reply);
    // The other zone's answer after its wait is not this zone's calibration.
    if (reply->getCommand() != command || static_cast<int8_t>(reply->getGroup()) != GROUP_SIGNED)
    {
        TRACE_FORCE_STREAM("FennoTemp: calibration answer after its wait, dropped");
        return;
    }
    FennoCalibration::Block block = {};
    if (reply->getDataLength() != FennoCalibration::BLOCK_SIZE ||
        reply->copyData(block.data(), FennoCalibration::BLOCK_SIZE) != FennoCalibration::BLOCK_SIZE)
    {
        TRACE_FORCE_STREAM("FennoTemp, invalid calibration data!");
        return;
    }
    const FennoCalibration read = FennoCalibration::fromBlock(block);
    FennoCalibration& calibration = zones[zone].calibration;
    // The sensor offset and the setpoint calibration are judged separately, so a bad value in one
    // does not discard the other. A NaN fails these comparisons and is not taken over.
    if (std::fabs(read.sensorOffset) <= LARGEST_SENSOR_OFFSET)
    {
        calibration.sensorOffset = read.sensorOffset;
        applySensorOffset(zone);
    }
    const FennoFeatures& features = FennoDefinitions::feature();
    auto inRange = [&](double setpoint) {
        return setpoint >= features.lowestSetpoint && setpoint <= features.highestSetpoint;
    };
    // The four values are used only together, since a mix of old and new points would give a wrong
    // offset.
    if (inRange(read.lowerSetpoint) && inRange(read.upperSetpoint) &&
        std::fabs(read.lowerOffset) <= LARGEST_CALIBRATION_OFFSET && std::fabs(read.upperOffset) <= LARGEST_CALIBRATION_OFFSET)
    {
        calibration.lowerSetpoint = read.lowerSetpoint;
        calibration.lowerOffset = read.lowerOffset;
        calibration.upperSetpoint = read.upperSetpoint;
        calibration.upperOffset = read.upperOffset;
    }
}

void FennoTemp::readCorrectionFactor()
{
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    std::array<uint8_t, CORRECTION_SIZE> bytes = {};
    // Without NVRAM, a valid handle or a successful read, the factor keeps its present value.
    if (nvram != nullptr && correctionHandle >= 0 && nvram->read(correctionHandle, bytes.data(), CORRECTION_SIZE))
        correctionFactor = fromBytes(bytes);
}

void FennoTemp::writeCorrectionFactor()
{
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    // Without a block the new factor still applies, but only until the next start.
    if (nvram == nullptr || correctionHandle < 0)
        return;
    // In a fixed byte order, so that the stored block is the same on every platform.
    const std::array<uint8_t, CORRECTION_SIZE> bytes = toBytes(correctionFactor);
    (void)nvram->write(correctionHandle, bytes.data(), CORRECTION_SIZE);
}

// Creates the diagnostic logs, each with a heading line. The arguments of each enter call must
// match the format given here in number, order and type.
void FennoTemp::createBuffers()
{
    heatex = std::make_unique<DiagBuffer>("HEATEX", "%.1f, %.3f, %.3f, %.3f, %.3f", 0, 720, 0, 4);
    heatex->enterString("Ambient, LeftTemp, RightTemp, LeftHeatsink, RightHeatsink");
    calibrationLog = std::make_unique<DiagBuffer>("TCAL", "%s,%c", 1, 10, 0, 6);
    calibrationLog->enterString("Calibration, SetNotCleared");
    jitter = std::make_unique<DiagBuffer>("TSJIT", "%d", 0, 50, 0, 4);
    jitter->enterString("TempSensorJitter [ms/min]");
    condensation = std::make_unique<DiagBuffer>("CNDS", "%s, %c, %.1f, %.3f, %.3f", 0, 30, 0, 4);
    condensation->enterString("CondensMode, ParamCnds, Ambient, LeftTemp, RightTemp");
}

void FennoTemp::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        // The ids come first because phase 2 already sends to the proxy.
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
        // Emptied first, so a repeated phase 1 does not make publish send twice to the same
        // process.
        receivers.clear();
        for (const char* receiver : RECEIVERS)
            receivers.push_back(signal->getPid(receiver));
        break;
    case 2:
    {
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), canSlaveProxyPid);
        // The factor's initial value serves as the default content of the block, so this must run
        // before anything changes it.
        const std::array<uint8_t, CORRECTION_SIZE> defaults = toBytes(correctionFactor);
        if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore())
            correctionHandle = nvram->allocate(CORRECTION_BLOCK, CORRECTION_SIZE, defaults.data(), NVRAMHandler::CLASS_IMMEDIATE);
        createBuffers();
        break;
    }
    // Read before the stream starts in phase 6, so the first temperatures already carry the
    // offsets. The calls run one after the other and can take ten seconds together.
    case 5:
        readCalibration(0);
        readCalibration(1);
        break;
    case 6:
        // The block's non-volatile memory is readable once its handler has passed phase 5.
        readCorrectionFactor();
        // Asks for the sensor stream last, when the calibrations, the factor and the logs that
        // sensorMessage needs are in place.
        OSUtil::Send(new CanSlaveAppDataSig(GROUP, COMMAND_START, nullptr, 0), canSlaveProxyPid);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}
