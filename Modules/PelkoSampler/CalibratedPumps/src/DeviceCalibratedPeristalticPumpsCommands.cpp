/*
 * Turns numbered remote commands and two trace-console functions into actions for the pump device.
 * handleTotabSignal sorts a signal by token; metering tokens are first checked in full by
 * handleMeteringCommand, so a refused command creates no action. Accepted work goes through
 * startJob, which hands the caller's sync signal to the action and acknowledges at once, before
 * the outcome of the job is reported here. The stored settings are shared state: an armed bubble
 * sensor is copied into the next accepted metering action and then disarmed.
 */
#include "DeviceCalibratedPeristalticPumps.h"

#include "BLDCDeviceCallSig.h"
#include "BubbleSensor.h"
#include "DeviceCalibratedPeristalticPumpAction.h"
#include "MeteringPump.h"
#include "StringTokenizer.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <cmath>

namespace
{
using Action = DeviceCalibratedPeristalticPumpAction;

// A token within FIRST_TOKEN to LAST_TOKEN but without a constant here ends up in
// handleSettingsCommand.
constexpr int32_t TOKEN_DRAW = 19551;
constexpr int32_t TOKEN_EJECT = 19552;
constexpr int32_t TOKEN_DRAWC = 19553;
constexpr int32_t TOKEN_EJECTC = 19554;
constexpr int32_t TOKEN_INIT = 19559;
constexpr int32_t TOKEN_TOINDEX = 19560;
constexpr int32_t TOKEN_TOOFFCOMPPOS = 19561;
constexpr int32_t TOKEN_DEADMOVETURBO = 19562;

// The acknowledge flag follows from the code: 0 gives ack 1, any other code gives ack 0.
void reply(TotabSignal& signal, int32_t code)
{
    signal.setReplyCode(code);
    signal.setAck(code == 0 ? 1 : 0);
}

int SetTypeCommand(StringTokenizer& arguments)
{
    // The SET_TYPE job applies just 0 and 1, so a value still at -1 changes no model.
    int32_t type = -1;
    arguments.NextInt(type);
    auto* action = new Action(Action::SET_TYPE, DeviceCalibratedPeristalticPumps::PUMP_PRECISION);
    action->volumeModelType = type;
    action->execute();
    return TraceFunction::SUCCESS;
}

int BubbleSensorStateCommand(StringTokenizer&)
{
    std::string text;
    // If there is no sensor the lambda leaves the text as it is and still returns SUCCESS.
    const int result = BLDCDeviceCallSig::call(*DeviceCalibratedPeristalticPumps::instance(),
                                               [](std::string& state) {
                                                   if (BubbleSensor* sensor = DeviceCalibratedPeristalticPumps::bubbleSensor())
                                                       state = sensor->getActiveParams().describeAll();
                                                   return TraceFunction::SUCCESS;
                                               },
                                               text);
    TRACE_FORCE_STREAM(text);
    return result;
}

TraceFunction setTypeFunction(&SetTypeCommand, "DeviceCPP_SetType( [int pumpType=0...1] )");
TraceFunction bubbleSensorStateFunction(&BubbleSensorStateCommand, "BubbleSensor_State()");
}  // namespace

bool DeviceCalibratedPeristalticPumps::handleTotabSignal(TotabSignal* signal)
{
    const int32_t token = signal->getToken();
    if (token < FIRST_TOKEN || token > LAST_TOKEN)
        return false;
    switch (token)
    {
    case TOKEN_DRAW:
    case TOKEN_EJECT:
    case TOKEN_DRAWC:
    case TOKEN_EJECTC:
        // On success startJob has already replied 0 and this repeats it. On false no action was
        // created, so the error reply is the whole result.
        reply(*signal, handleMeteringCommand(*signal) ? 0 : REPLY_BAD_PARAMETER);
        return true;
    case TOKEN_INIT:
    case TOKEN_TOINDEX:
    case TOKEN_TOOFFCOMPPOS:
    {
        // Parameter 0 picks the direction: 0 means draw, any other value means eject.
        const bool first = signal->getInt(0, 0) == 0;
        const int32_t job = token == TOKEN_INIT      ? (first ? Action::INIT_DRAW : Action::INIT_EJECT)
                            : token == TOKEN_TOINDEX ? (first ? Action::INDEX_DRAW : Action::INDEX_EJECT)
                                                     : (first ? Action::OFFCOMPPOS_DRAW : Action::OFFCOMPPOS_EJECT);
        // The offset job has a volume in parameter 1, which moves its speed to parameter 2. The
        // other two jobs have their speed in parameter 1.
        const double volume = token == TOKEN_TOOFFCOMPPOS ? signal->getFloat(1, 0) : 0;
        const double speed = signal->getFloat(token == TOKEN_TOOFFCOMPPOS ? 2 : 1, 0);
        startJob(new Action(job, PUMP_PRECISION, volume, speed, 0), *signal);
        return true;
    }
    case TOKEN_DEADMOVETURBO:
        startJob(new Action(Action::ENABLE_DEADMOVETURBO, PUMP_PRECISION, 0, signal->getFloat(0, 0), 0), *signal);
        return true;
    default:
        reply(*signal, handleSettingsCommand(*signal) ? 0 : REPLY_BAD_PARAMETER);
        return true;
    }
}

void DeviceCalibratedPeristalticPumps::startJob(Action* action, TotabSignal& signal)
{
    // The sync signal has to be attached before the action is handed over, and the action is not
    // touched afterwards. The 0 replied below means accepted, not finished.
    action->setReplySignal(signal.takeSyncSignal());
    executeActionToSelf(action);
    reply(signal, 0);
}

bool DeviceCalibratedPeristalticPumps::handleMeteringCommand(TotabSignal& signal)
{
    const int32_t token = signal.getToken();
    const bool calibrated = token == TOKEN_DRAWC || token == TOKEN_EJECTC;
    // The id indexes the pumps array, so it is limited to the two known pumps first.
    const int32_t pumpId = signal.getInt(0, 0);
    if (pumpId != PUMP_PRECISION && pumpId != PUMP_HIGHFLOW)
        return false;
    MeteringPump& meteringPump = *pumps[static_cast<size_t>(pumpId)];
    const double volume = signal.getFloat(1, 0);
    double volumePerTurn = 0;
    double speed = 0;
    int32_t calibrationRegister = 0;
    if (calibrated)
    {
        // Calibrated commands name a register in parameter 2 that supplies both values. Plain
        // commands carry volume per turn in parameter 2 and speed in parameter 3.
        calibrationRegister = signal.getInt(2, 0);
        if (calibrationRegister < 0 || calibrationRegister >= MeteringPump::CALIBRATION_REGISTERS)
            return false;
        volumePerTurn = meteringPump.calibrationVolumePerTurn[static_cast<size_t>(calibrationRegister)];
        speed = meteringPump.calibrationSpeed[static_cast<size_t>(calibrationRegister)];
    }
    else
    {
        volumePerTurn = signal.getFloat(2, 0);
        speed = signal.getFloat(3, 0);
    }
    // Zero or less asks for the pump's nominal value, which then has to pass the same limit check
    // as a given one.
    if (volumePerTurn <= 0)
        volumePerTurn = meteringPump.nominalVolumePerTurn();
    if (!meteringPump.link.limits.checkVolumePerTurn(volumePerTurn) || !meteringPump.link.limits.checkSpeed(speed))
        return false;
    // NaN and infinity are no volume; the count is taken in double, so no volume overflows it.
    if (!(volume >= 0 && std::isfinite(volume)) || !meteringPump.volumeFits(volume, volumePerTurn))
        return false;

    const bool draw = token == TOKEN_DRAW || token == TOKEN_DRAWC;
    const int32_t job = calibrated ? (draw ? Action::DRAW_CALIBRATED : Action::EJECT_CALIBRATED)
                                   : (draw ? Action::DRAW : Action::EJECT);
    auto* action = new Action(job, pumpId, volume, speed, volumePerTurn);
    // The settings are copied into the action, so disarming below or later changes to the settings
    // do not reach a job already started.
    if (settings.armed)
    {
        action->bubbleSensor = true;
        action->bubbleSensorParams = settings.control;
        if (settings.control.calibration)
            action->CalibRegisterId_Cal = nextCalibrationRegister;
        if (settings.control.simulationMode)
            action->simulationParams = simSettings.params;
    }
    // The job reads its values from this register again when it runs.
    if (calibrated)
        action->CalibRegisterId_Use = calibrationRegister;
    startJob(action, signal);
    // One arming serves one command.
    settings.armed = false;
    // These flags are cleared after each accepted metering command, armed or not. A refused
    // command returns earlier and keeps the arming for the next try.
    settings.control.calibration = false;
    settings.control.control = false;
    return true;
}
