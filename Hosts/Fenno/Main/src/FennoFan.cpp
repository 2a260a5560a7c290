#include "FennoFan.h"

#include "CanSlaveAppSig.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FennoDefinitions.h"
#include "FennoFanDataSig.h"
#include "FennoParameters.h"
#include "FennoSetpointSig.h"
#include "FennoTempSig.h"
#include "InitSignal.h"
#include "LibraryForm.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* NAME = "FennoFan";
constexpr int32_t TOKEN_OFFSET = LIBRARY_FORM ? 35500 : 0;
constexpr int32_t TOKEN_AUTO = TOKEN_OFFSET + 21100;
constexpr int32_t TOKEN_LEFT = TOKEN_OFFSET + 21101;
constexpr int32_t TOKEN_LEFT_SPEED = TOKEN_OFFSET + 21102;
constexpr int32_t TOKEN_RIGHT_SPEED = TOKEN_OFFSET + 21103;
constexpr int32_t TOKEN_PS_SPEED = TOKEN_OFFSET + 21104;
constexpr int32_t TOKEN_RIGHT = TOKEN_OFFSET + 21105;
constexpr int32_t TOKEN_PS = TOKEN_OFFSET + 21106;
constexpr int32_t REPLY_UNKNOWN = 503;
constexpr uint32_t NON_OFFICIAL = 0x400;
constexpr int32_t TIME_BASE_MS = 1000;
constexpr uint8_t COMMAND_START = 0;
constexpr uint8_t COMMAND_SET = 1;
constexpr uint8_t COMMAND_SPEEDS = 2;
constexpr int32_t STEP = 20;
constexpr int32_t FULL = 100;
constexpr uint8_t STALL_SPEED = 9;
constexpr int32_t STALL_REPORTS = 5;
constexpr uint16_t FIRST_SPEED_SOURCE = 23;
constexpr double NO_SETPOINT = -274;
constexpr double DEFAULT_SETPOINT = 25;
const char* const FAN_NAMES[] = {"left", "right", "ps"};
constexpr int32_t FAILED_TRIGGERS[] = {230, 232, 234};
constexpr int32_t WORKING_TRIGGERS[] = {231, 233, 235};

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"~FAN:AUTO", TOKEN_AUTO, NAME, nullptr, NON_OFFICIAL},
    {"~LFAN <inout:Int_0_100>", TOKEN_LEFT, NAME, nullptr, NON_OFFICIAL},
    {"ACT:LFAN? <out:Int_0_255>", TOKEN_LEFT_SPEED, NAME, nullptr, FennoParameters::QUERY},
    {"ACT:RFAN? <out:Int_0_255>", TOKEN_RIGHT_SPEED, NAME, nullptr, FennoParameters::QUERY},
    {"ACT:PSFAN? <out:Int_0_255>", TOKEN_PS_SPEED, NAME, nullptr, FennoParameters::QUERY},
    {"~RFAN <inout:Int_0_100>", TOKEN_RIGHT, NAME, nullptr, NON_OFFICIAL},
    {"~PSFAN <inout:Int_0_100>", TOKEN_PS, NAME, nullptr, NON_OFFICIAL},
};

TraceScope scope(NAME);
}  // namespace

int32_t FennoFan::Duties::wanted() const
{
    return std::max({heatsink, heating, cooling, solvent});
}

FennoFan::Duties FennoFan::duties(bool peltierOn, double a, double t, double h, double s)
{
    if (s == NO_SETPOINT)
        s = DEFAULT_SETPOINT;
    Duties result;
    result.heatsink = h < 63 ? 0 : h < 65 ? static_cast<int32_t>((h - 63) * 50) : FULL;
    if (!peltierOn)
        return result;
    const bool near = std::fabs(s - t) <= 1;
    if (s - t > 1 || (near && s > a))
    {
        const double d = a - h;
        result.heating = d < 0 ? 0 : d < 3 ? static_cast<int32_t>(d * 33.3) : FULL;
    }
    if (t - s > 1 || (near && a > s))
    {
        const double d = h - a;
        result.cooling = d < 2 ? 0 : d < 5 ? static_cast<int32_t>((d - 2) * 33.3) : FULL;
    }
    if (near && h > s && s > a)
    {
        const double d = h - s;
        result.solvent = d < 10 ? static_cast<int32_t>(d * 10) : FULL;
    }
    return result;
}

int32_t FennoFan::steppedDuty(int32_t duty, int32_t wanted)
{
    const int32_t step = STEP * (duty / STEP);
    if (wanted > step)
        return wanted - step < STEP ? duty : STEP * (wanted / STEP);
    if (wanted == step || step - wanted < STEP)
        return duty;
    return wanted % STEP == 0 ? wanted : STEP * (wanted / STEP + 1);
}

FennoFan::FennoFan() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

FennoFan::~FennoFan() = default;

void FennoFan::send(uint8_t command, const uint8_t* data, uint8_t length) const
{
    FennoDefinitions::sendSlaveMessage(canSlaveProxyPid, GROUP, command, data, length);
}

void FennoFan::setDuty(int32_t fan, int32_t requested)
{
    const auto value = static_cast<uint8_t>(std::min(requested, FULL));
    if (value == duty[fan])
        return;
    TRACE_STREAM(scope, 1, "FennoFan, " << FAN_NAMES[fan] << " duty set to " << static_cast<int>(value) << "%");
    OSUtil::Send(new FennoFanDataSig(static_cast<uint8_t>(fan), value), powerPid);
    const int pwm = FennoDefinitions::percentToPwm(value);
    const uint8_t bytes[] = {static_cast<uint8_t>(fan), static_cast<uint8_t>(pwm >> 8), static_cast<uint8_t>(pwm)};
    send(COMMAND_SET, bytes, sizeof bytes);
    running[fan] = requested != 0;
    duty[fan] = value;
}

void FennoFan::computeDuty(int32_t side)
{
    const FennoTempSig& t = *latestTemperatures;
    const FennoSetpointSig& s = *latestSetpoints;
    const Duties wanted = duties(peltierOn[side], t.ambient, side == 0 ? t.left : t.right,
                                 side == 0 ? t.leftHeatsink : t.rightHeatsink, side == 0 ? s.left : s.right);
    TRACE_STREAM(scope, 2,
                 "FennoFan, " << FAN_NAMES[side] << ": heating " << wanted.heating << "%, cooling " << wanted.cooling
                              << "%, solvent " << wanted.solvent << "%, heatsink " << wanted.heatsink << "%");
    const int32_t next = steppedDuty(duty[side], wanted.wanted());
    if (next != duty[side])
        setDuty(side, next);
}

void FennoFan::sigHandler(SigBase* signal)
{
    if (auto* temperatures = signalCast<FennoTempSig>(signal))
        latestTemperatures.reset(temperatures);
    else if (auto* setpoints = signalCast<FennoSetpointSig>(signal))
        latestSetpoints.reset(setpoints);
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
        signal->free();
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(message);
        onReport(*message);
    }
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        for (int32_t side = 0; side < 2; ++side)
            if (automatic[side])
                computeDuty(side);
        if (automatic[2])
            setDuty(2, FULL);
    }
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        const int32_t number = event->getEventId();
        // 131/132 the left stage on and off, 133/134 the right one.
        if (number >= 131 && number <= 134)
            peltierOn[(number - 131) / 2] = (number - 131) % 2 == 0;
        signal->free();
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(*command);
    else
        handleSystemSignal(signal);
}

void FennoFan::onReport(const CanSlaveAppDataSig& message)
{
    // Reports come over the bus: one of another group, command or length is traced and dropped.
    if (message.getGroup() != GROUP)
    {
        TRACE_FORCE_STREAM("FennoFan: invalid velto group!");
        return;
    }
    if (message.getCommand() != COMMAND_SPEEDS)
    {
        TRACE_FORCE_STREAM("FennoFan: invalid fan command!");
        return;
    }
    uint8_t bytes[FANS] = {};
    if (message.getDataLength() != FANS || message.copyData(bytes, FANS) != FANS)
    {
        TRACE_FORCE_STREAM("FennoFan: invalid fan get data!");
        return;
    }
    std::copy(bytes, bytes + FANS, speed.begin());
    FennoDefinitions::sendRawValues(FIRST_SPEED_SOURCE, {static_cast<double>(speed[0]), static_cast<double>(speed[1])},
                                    false);
    for (int32_t fan = 0; fan < FANS; ++fan)
    {
        if (!running[fan])
            continue;
        if (speed[fan] > STALL_SPEED)
        {
            if (lowCount[fan] == STALL_REPORTS)
                EventController::sendTrigger(WORKING_TRIGGERS[fan]);
            lowCount[fan] = 0;
        }
        else if (lowCount[fan] < STALL_REPORTS && ++lowCount[fan] == STALL_REPORTS)
            EventController::sendTrigger(FAILED_TRIGGERS[fan]);
    }
}

void FennoFan::onCommand(TotabSignal& command)
{
    int32_t reply = 0;
    const int32_t token = command.getToken();
    const int32_t manual = token == TOKEN_LEFT ? 0 : token == TOKEN_RIGHT ? 1 : token == TOKEN_PS ? 2 : -1;
    const int32_t query = token == TOKEN_LEFT_SPEED ? 0 : token == TOKEN_RIGHT_SPEED ? 1 : token == TOKEN_PS_SPEED ? 2 : -1;
    if (token == TOKEN_AUTO)
        automatic = {true, true, true};
    else if (manual >= 0)
    {
        setDuty(manual, command.getInt(0, 0));
        automatic[manual] = false;
    }
    else if (query >= 0)
        (void)command.setInt(speed[query], 0, 0);
    else
        reply = REPLY_UNKNOWN;
    command.setReplyCode(reply);
    command.setAck(reply == 0 ? 1 : 0);
    command.ReturnToSender();
}

void FennoFan::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
        powerPid = signal->getPid("FennoPower");
        latestTemperatures.reset(new FennoTempSig());
        latestSetpoints.reset(new FennoSetpointSig());
        break;
    case 2:
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), canSlaveProxyPid);
        break;
    case 6:
        send(COMMAND_START, nullptr, 0);
        setDuty(0, STEP);
        setDuty(1, STEP);
        setDuty(2, FULL);
        if (timer == nullptr)
        {
            OSUtil::SetTimeBase(TIME_BASE_MS);
            timer = OSUtil::SetTimer(PERIOD_MS, 0, -1, nullptr);
        }
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void FennoFan::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1 && timer != nullptr)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}
