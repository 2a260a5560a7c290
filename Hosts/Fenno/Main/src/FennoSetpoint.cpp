#include "FennoSetpoint.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FennoDefinitions.h"
#include "FennoParameters.h"
#include "FennoSetpointSig.h"
#include "FixedPoint.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "RegisterForRemoteServiceSig.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "RemoteTemperatureSig.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "TraceForced.h"
#include "Trace.h"

#include <algorithm>

namespace
{
constexpr const char* NAME = "FennoSetpoint";
constexpr const char* EVENT_CONTROLLER = "EventController";
constexpr const char* REMOTE_SERVICE = "RemoteTemp";
constexpr int32_t TOKEN_SETL = 21200;
constexpr int32_t TOKEN_SETR = 21201;
constexpr int32_t TOKEN_REMT = 21212;
constexpr int32_t TOKEN_TEMP = 21206;
constexpr int32_t TOKEN_RTMP = 21210;
constexpr int32_t TOKEN_ACCEPTED = 17000;
constexpr int32_t EVENT_SEPARATED = 129;
constexpr int32_t EVENT_UNSEPARATED = 130;
constexpr int32_t EVENT_LEFT_REMOTE = 137;
constexpr int32_t EVENT_RIGHT_REMOTE = 138;
constexpr int32_t TRIGGER_LEFT_VALID = 539;
constexpr int32_t TRIGGER_LEFT_INVALID = 540;
constexpr int32_t TRIGGER_RIGHT_VALID = 541;
constexpr int32_t TRIGGER_RIGHT_INVALID = 542;
constexpr int32_t TRIGGER_REMOTE_AVAILABLE = 588;
constexpr int32_t TRIGGER_REMOTE_CLOSED = 589;
constexpr int32_t REMOTE_REQUEST = 0;
constexpr int32_t REMOTE_ANSWER = 1;
constexpr int32_t TIME_BASE_MS = 100;

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"ACT:SETL? <out:FennoTempSetpoint>", TOKEN_SETL, NAME, nullptr, FennoParameters::QUERY},
    {"ACT:SETR? <out:FennoTempSetpoint>", TOKEN_SETR, NAME, nullptr, FennoParameters::QUERY},
    {"ACT:REMT? <out:Fixed_Min_Max_2>", TOKEN_REMT, NAME, nullptr, FennoParameters::QUERY},
};

using FennoParameters::HOME_VALUES;
const char* const LRT_DEFAULT[] = {"LRT 0"};
const char* const RRT_DEFAULT[] = {"RRT 0"};
const char* const TEMP_DEFAULT[] = {"TEMP 25.0"};
const char* const RTMP_DEFAULT[] = {"RTMP 25.0"};
const char* const SEP_DEFAULT[] = {"SEP 0"};
constexpr ParameterDescription LRT = FennoParameters::make(HOME_VALUES, "LRT <inout:Int_0_1>", 21202,
                                                           "LRT? <out:Int_0_1>", 21203, LRT_DEFAULT);
constexpr ParameterDescription RRT = FennoParameters::make(HOME_VALUES, "RRT <inout:Int_0_1>", 21204,
                                                           "RRT? <out:Int_0_1>", 21205, RRT_DEFAULT);
constexpr ParameterDescription TEMP = FennoParameters::make(
    HOME_VALUES, "TEMP <inout:FennoTempSetpoint>", TOKEN_TEMP, "TEMP? <out:FennoTempSetpoint>", 21207, TEMP_DEFAULT,
    "AT:TEMP <inout:Fixed_0_99999_2><inout:FennoTempSetpoint>", 21208);
constexpr ParameterDescription RTMP = FennoParameters::make(
    HOME_VALUES, "RTMP <inout:FennoTempSetpoint>", TOKEN_RTMP, "RTMP? <out:FennoTempSetpoint>", 21211, RTMP_DEFAULT,
    "AT:RTMP <inout:Fixed_0_99999_2><inout:FennoTempSetpoint>", 21209);
constexpr ParameterDescription SEP = FennoParameters::make(HOME_VALUES, "SEP <inout:Int_0_1>", 21213,
                                                           "SEP? <out:Int_0_1>", 21214, SEP_DEFAULT);

struct Registration
{
    const ParameterDescription* description;
    const char* owner;
};
const Registration PARAMETERS[] = {
    {&LRT, EVENT_CONTROLLER}, {&RRT, EVENT_CONTROLLER}, {&TEMP, NAME}, {&RTMP, NAME}, {&SEP, EVENT_CONTROLLER},
};

const char* const RECEIVERS[] = {"FennoTemp", "FennoPeltierLeft", "FennoPeltierRight",
                                 "FennoPower", "FennoFan",         "FennoColumn"};

TraceScope scope(NAME);
}  // namespace

FennoSetpoint::FennoSetpoint() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

FennoSetpoint::~FennoSetpoint() = default;

double FennoSetpoint::effectiveLeft() const
{
    return leftRemote ? remoteTemperature : left;
}

double FennoSetpoint::effectiveRight() const
{
    if (!separated)
        return effectiveLeft();
    return rightRemote ? remoteTemperature : right;
}

void FennoSetpoint::sigHandler(SigBase* signal)
{
    if (auto* event = signalCast<EventSignal>(signal))
    {
        SignalHandle<EventSignal> held(event);
        onEvent(*event);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        onCommand(*command);
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        if (remoteHandle != 0)
        {
            auto* request = new RemoteTemperatureSig();
            request->rsid = remoteHandle;
            request->state = REMOTE_REQUEST;
            OSUtil::Send(request, remoteAdminPid);
        }
    }
    else if (auto* opened = signalCast<RemoteClientOpenSig>(signal))
    {
        SignalHandle<RemoteClientOpenSig> held(opened);
        if (remoteHandle != 0)
        {
            PANIC("FennoSetpoint, remote temp service already open!");
            return;
        }
        TRACE_STREAM(scope, 1, "FennoSetpoint, remote temp service open");
        remoteHandle = opened->rsid;
    }
    else if (signalCast<RemoteClientClosedSig>(signal) != nullptr)
    {
        signal->free();
        TRACE_STREAM(scope, 1, "FennoSetpoint, remote temp service closed");
        EventController::sendTrigger(TRIGGER_REMOTE_CLOSED);
        remoteHandle = 0;
        remoteTemperature = NO_SETPOINT;
        remoteAvailable = false;
        leftTrigger();
        rightTrigger();
    }
    else if (auto* answer = signalCast<RemoteTemperatureSig>(signal))
    {
        SignalHandle<RemoteTemperatureSig> held(answer);
        onRemoteTemperature(*answer);
    }
    else
        handleSystemSignal(signal);
}

void FennoSetpoint::onEvent(const EventSignal& event)
{
    const bool enabled = event.getParameter() == 1;
    switch (event.getEventId())
    {
    case EVENT_SEPARATED:
        separated = true;
        TRACE_STREAM(scope, 1, "FennoSetpoint, left/right temp control separated");
        break;
    case EVENT_UNSEPARATED:
        separated = false;
        TRACE_STREAM(scope, 1, "FennoSetpoint, left/right temp control unseparated");
        break;
    case EVENT_LEFT_REMOTE:
        leftRemote = enabled;
        leftTrigger();
        TRACE_STREAM(scope, 1, "FennoSetpoint, left remote temp " << (enabled ? "enabled" : "disabled"));
        break;
    case EVENT_RIGHT_REMOTE:
        rightRemote = enabled;
        rightTrigger();
        TRACE_STREAM(scope, 1, "FennoSetpoint, right remote temp " << (enabled ? "enabled" : "disabled"));
        break;
    default:
        return;
    }
    announce();
}

int32_t FennoSetpoint::setSetpoint(double value, double& setpoint)
{
    if (value == UNCHANGED)
        return 0;
    if (value == NO_SETPOINT)
    {
        setpoint = NO_SETPOINT;
        return 0;
    }
    const FennoFeatures& features = FennoDefinitions::feature();
    if (value < features.lowestSetpoint || value > features.highestSetpoint)
        return REPLY_RANGE;
    setpoint = value;
    return 0;
}

void FennoSetpoint::onCommand(TotabSignal& command)
{
    int32_t reply = 0;
    switch (command.getToken())
    {
    case TOKEN_SETL:
        (void)command.setFixedPoint(FennoDefinitions::toFixedPoint(effectiveLeft(), 1), 0, 0);
        break;
    case TOKEN_SETR:
        (void)command.setFixedPoint(FennoDefinitions::toFixedPoint(effectiveRight(), 1), 0, 0);
        break;
    case TOKEN_REMT:
        (void)command.setFixedPoint(FennoDefinitions::toFixedPoint(remoteTemperature, 2), 0, 0);
        break;
    case TOKEN_TEMP:
        reply = setSetpoint(command.getFixedPoint(0, 0).toDouble(), left);
        if (reply == 0 && !leftRemote)
        {
            announce();
            leftTrigger();
        }
        break;
    case TOKEN_RTMP:
        reply = setSetpoint(command.getFixedPoint(0, 0).toDouble(), right);
        if (reply == 0 && !rightRemote)
        {
            announce();
            rightTrigger();
        }
        break;
    case TOKEN_ACCEPTED:
        break;
    default:
        reply = REPLY_UNKNOWN;
        break;
    }
    command.setReplyCode(reply);
    command.setAck(reply == 0 ? 1 : 0);
    command.ReturnToSender();
}

void FennoSetpoint::onRemoteTemperature(const RemoteTemperatureSig& answer)
{
    if (answer.state != REMOTE_ANSWER)
        return;
    const FennoFeatures& features = FennoDefinitions::feature();
    remoteTemperature = std::clamp(answer.temperature / 100.0, features.lowestSetpoint, features.highestSetpoint);
    if (leftRemote || (separated && rightRemote))
        announce();
    if (!remoteAvailable)
    {
        TRACE_STREAM(scope, 1, "FennoSetpoint, remote temp available");
        EventController::sendTrigger(TRIGGER_REMOTE_AVAILABLE);
        remoteAvailable = true;
        leftTrigger();
        rightTrigger();
    }
}

void FennoSetpoint::announce()
{
    const double effectiveLeftValue = effectiveLeft();
    const double effectiveRightValue = effectiveRight();
    const bool rightFollowsRemote = separated ? rightRemote : leftRemote;
    for (const int32_t receiver : receivers)
        OSUtil::Send(new FennoSetpointSig(effectiveLeftValue, effectiveRightValue, leftRemote, rightFollowsRemote,
                                          separated),
                     receiver);
}

void FennoSetpoint::leftTrigger() const
{
    const bool valid = leftRemote ? remoteAvailable : left != NO_SETPOINT;
    EventController::sendTrigger(valid ? TRIGGER_LEFT_VALID : TRIGGER_LEFT_INVALID);
}

void FennoSetpoint::rightTrigger() const
{
    const bool valid = rightRemote ? remoteAvailable : right != NO_SETPOINT;
    EventController::sendTrigger(valid ? TRIGGER_RIGHT_VALID : TRIGGER_RIGHT_INVALID);
}

void FennoSetpoint::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        receivers.clear();
        for (const char* receiver : RECEIVERS)
            receivers.push_back(signal->getPid(receiver));
        remoteAdminPid = signal->getPid("RemoteClientAdminProcess");
        break;
    case 2:
    {
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        for (const Registration& parameter : PARAMETERS)
            ParameterHandler::registerParameter(parameter.description, parameter.owner, nullptr, false, -1);
        auto* registration = new RegisterForRemoteServiceSig();
        registration->Fill(REMOTE_SERVICE, 3526, true, 1, false);
        OSUtil::Send(registration, remoteAdminPid);
        break;
    }
    case 6:
        OSUtil::SetTimeBase(TIME_BASE_MS);
        if (pollTimer == nullptr)
            pollTimer = OSUtil::SetTimer(POLL_MS, 0, -1, nullptr);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void FennoSetpoint::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1 && pollTimer != nullptr)
    {
        OSUtil::KillTimer(pollTimer);
        pollTimer = nullptr;
    }
    else if (signal->getPhase() == 5)
    {
        for (const Registration& parameter : PARAMETERS)
            ParameterHandler::unregisterParameter(parameter.description, parameter.description->rows[0].token,
                                                  parameter.owner);
    }
    AppProcess::DefaultDeInitHandler(signal);
}
