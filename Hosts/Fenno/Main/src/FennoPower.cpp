#include "FennoPower.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "FennoDefinitions.h"
#include "FennoFanDataSig.h"
#include "FennoParameters.h"
#include "FennoPowerDataSig.h"
#include "FennoPowerLimitSig.h"
#include "FennoSetpointSig.h"
#include "FennoTempSig.h"
#include "InitSignal.h"
#include "LibraryForm.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RotaryValveClientRegSig.h"
#include "RotaryValveInfoSig.h"
#include "SyntaxTableEntry.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* NAME = "FennoPower";
constexpr int32_t TOKEN_OFFSET = LIBRARY_FORM ? 35500 : 0;
constexpr int32_t TOKEN_POWER = TOKEN_OFFSET + 21500;
constexpr int32_t TOKEN_LIMIT = TOKEN_OFFSET + 21501;
constexpr int32_t REPLY_UNKNOWN = 503;
constexpr int32_t TIME_BASE_MS = 1000;
constexpr double NO_SETPOINT = -274;
constexpr double SHARE_THRESHOLD = 20;
constexpr double SETPOINT_TOLERANCE = 1;
const char* const PELTIERS[] = {"FennoPeltierLeft", "FennoPeltierRight"};
const char* const SIDE_NAMES[] = {"left", "right"};

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"ACT:POW? <out:Fixed_0_100_1><out:Fixed_0_100_1>", TOKEN_POWER, NAME, nullptr, FennoParameters::QUERY},
    {"ACT:LIM? <out:Fixed_0_100_1><out:Fixed_0_100_1>", TOKEN_LIMIT, NAME, nullptr, FennoParameters::QUERY},
};

TraceScope scope(NAME);
}  // namespace

FennoPower::FennoPower() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

FennoPower::~FennoPower() = default;

void FennoPower::sigHandler(SigBase* signal)
{
    if (auto* valve = signalCast<RotaryValveInfoSig>(signal))
    {
        const uint8_t kind = valve->getRecord().kind;
        if (kind == RotaryValveInfoSig::KIND_SWITCH_BEGIN || kind == RotaryValveInfoSig::KIND_SWITCH_END)
        {
            const bool begin = kind == RotaryValveInfoSig::KIND_SWITCH_BEGIN;
            valvePower = begin ? VALVE : 0;
            TRACE_STREAM(scope, 1, "FennoPower, valve power: " << valvePower << " W");
            budget(begin);
        }
    }
    else if (auto* stage = signalCast<FennoPowerDataSig>(signal))
    {
        // A sender that is no stage of this block is ignored.
        for (size_t side = 0; side < peltierPid.size(); ++side)
            if (signal->getSender() == peltierPid[side])
                peltierPower[side] = stage->power;
    }
    else if (auto* fan = signalCast<FennoFanDataSig>(signal))
    {
        if (fan->fan < 2)
        {
            const double value = fan->duty * FAN_FULL / 100;
            TRACE_STREAM(scope, 1, "FennoPower, " << SIDE_NAMES[fan->fan] << " fan power: " << value << " W");
            const double old = fanPower[fan->fan];
            fanPower[fan->fan] = value;
            budget(value > old);
        }
    }
    else if (auto* setpoints = signalCast<FennoSetpointSig>(signal))
        setpoint = {setpoints->left, setpoints->right};
    else if (auto* sample = signalCast<FennoTempSig>(signal))
        temperature = {sample->left, sample->right};
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
        budget(false);
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        onCommand(*command);
        return;
    }
    else
    {
        handleSystemSignal(signal);
        return;
    }
    signal->free();
}

void FennoPower::budget(bool immediate)
{
    const double available = TOTAL - valvePower - fanPower[0] - fanPower[1];
    double share = 0.5;
    if (peltierPower[0] > SHARE_THRESHOLD || peltierPower[1] > SHARE_THRESHOLD)
    {
        std::array<double, 2> distance = {0, 0};
        for (size_t side = 0; side < distance.size(); ++side)
            distance[side] = setpoint[side] == NO_SETPOINT ? 0 : std::fabs(setpoint[side] - temperature[side]);
        if (distance[0] > SETPOINT_TOLERANCE || distance[1] > SETPOINT_TOLERANCE)
            share = distance[0] / (distance[0] + distance[1]);
    }
    double left = std::min(share * available, STAGE_MAX);
    double right = available - left;
    if (right > STAGE_MAX)
    {
        right = STAGE_MAX;
        left = available - STAGE_MAX;
    }
    left = std::max(left, 0.0);
    right = std::max(right, 0.0);
    if (left == limit[0] && right == limit[1])
        return;
    limit = {left, right};
    TRACE_STREAM(scope, 2,
                 "FennoPower, total=" << available << "W, left=" << left << "W (" << share * 100 << "%), right=" << right
                                      << "W (" << (1 - share) * 100 << "%)");
    for (size_t side = 0; side < limit.size(); ++side)
    {
        if (limit[side] < 0 || limit[side] > TOTAL)
        {
            PANIC("FennoPower, power calculation error");
            return;
        }
        OSUtil::Send(new FennoPowerLimitSig(limit[side], immediate), peltierPid[side]);
    }
}

void FennoPower::onCommand(TotabSignal& command)
{
    int32_t reply = 0;
    const std::array<double, 2>* values = command.getToken() == TOKEN_POWER   ? &peltierPower
                                          : command.getToken() == TOKEN_LIMIT ? &limit
                                                                              : nullptr;
    if (values != nullptr)
        for (uint32_t side = 0; side < 2; ++side)
            (void)command.setFixedPoint(FennoDefinitions::toFixedPoint((*values)[side], 1), side, 0);
    else
        reply = REPLY_UNKNOWN;
    command.setReplyCode(reply);
    command.setAck(reply == 0 ? 1 : 0);
    command.ReturnToSender();
}

void FennoPower::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        for (size_t side = 0; side < peltierPid.size(); ++side)
            peltierPid[side] = signal->getPid(PELTIERS[side]);
        break;
    case 2:
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        OSUtil::Send(new RotaryValveClientRegSig(), signal->getPid("RotaryValve"));
        break;
    case 6:
        budget(false);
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

void FennoPower::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1 && timer != nullptr)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}
