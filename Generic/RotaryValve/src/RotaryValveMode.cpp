#include "RotaryValveMode.h"

#include "Assertion.h"
#include "CAVariant.h"
#include "CanSlaveAppSig.h"
#include "CanSlaveValveSignal.h"
#include "PositionClusterClientSignal.h"
#include "PositionClusterServerSignal.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "PressureLimitSignal.h"
#include "PressureLimitTable.h"
#include "RawDataTimeStamp.h"
#include "RemoteTorvilanCommandSig.h"
#include "RawDataVariantSource.h"
#include "RotaryValveInfoSig.h"
#include "RunTimer.h"
#include "SignalHandle.h"
#include "SyncSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace
{
TraceScope scope("RotaryValveMode");

constexpr size_t REQUEST_LENGTH = 8;

// The non-negative remainder of v modulo one turn.
int32_t wrapTurn(int32_t v)
{
    const int32_t r = v % RotaryValveMode::ENCODER_TURN;
    return r < 0 ? r + RotaryValveMode::ENCODER_TURN : r;
}

double now()
{
    uint32_t microseconds = 0;
    const uint32_t milliseconds = OSUtil::GetMsTicks(&microseconds) % 1000;
    return static_cast<double>(OSUtil::GetTime()) + milliseconds / 1000.0 + microseconds / 1000000.0;
}
}  // namespace

RotaryValveMode::RotaryValveMode(const std::string& valveName, const std::string& suffix, uint8_t canGroup,
                                 const EventIds& ids, PressureLimitTable* pressureTable)
    : valveName(valveName),
      traceName(valveName + suffix),
      canGroup(canGroup),
      pressureTable(pressureTable),
      ids(ids)
{
}

RotaryValveMode::RotaryValveMode(const RotaryValveMode& previous, const std::string& suffix)
    : valveIdText(previous.valveIdText),
      valveName(previous.valveName),
      traceName(previous.valveName + suffix),
      canGroup(previous.canGroup),
      canSlaveProxyPid(previous.canSlaveProxyPid),
      pressureLimitClusterPid(previous.pressureLimitClusterPid),
      canSlaveValveServicePid(previous.canSlaveValveServicePid),
      positionClusterServerPid(previous.positionClusterServerPid),
      positionClusterClientPid(previous.positionClusterClientPid),
      state(previous.state),
      pressureTable(previous.pressureTable),
      pressureClusterActive(previous.pressureClusterActive),
      positionMap(previous.positionMap),
      remotePositionMap(previous.remotePositionMap),
      homeOffset(previous.homeOffset),
      positionStep(previous.positionStep),
      ports(previous.ports),
      positionsOfType(previous.positionsOfType),
      tagMaxTemperature(previous.tagMaxTemperature),
      paramPosition(previous.paramPosition),
      setPosition(previous.setPosition),
      actualPosition(previous.actualPosition),
      ids(previous.ids),
      analysisStartPosition(previous.analysisStartPosition),
      runStartPosition(previous.runStartPosition),
      infoReceivers(previous.infoReceivers),
      switchCountLog(previous.switchCountLog),
      switchCount(previous.switchCount),
      valveNumber(previous.valveNumber),
      switchBeginTime(previous.switchBeginTime),
      switchRecordSink(previous.switchRecordSink),
      pathMap(previous.pathMap),
      paramPath(previous.paramPath),
      actualPath(previous.actualPath),
      pathUsage(previous.pathUsage)
{
    if (previous.hasPendingJob())
        PANIC("mode change with pending job");
    TRACE_STREAM(scope, 1, traceName << " created");
}

RotaryValveMode::~RotaryValveMode()
{
    TRACE_STREAM(scope, 1, valveName << ":Mode deleted");
    // A sent message belongs to the drive; one not yet sent, and the syncs, are the queue's.
    for (ValveJob& job : jobs)
    {
        SignalFree()(job.message);
        SignalFree()(job.sync);
    }
}

void RotaryValveMode::setProcessIds(int32_t canSlaveProxy, int32_t pressureLimitCluster, int32_t canSlaveValveService,
                                    int32_t positionClusterServer, int32_t positionClusterClient)
{
    canSlaveProxyPid = canSlaveProxy;
    pressureLimitClusterPid = pressureLimitCluster;
    canSlaveValveServicePid = canSlaveValveService;
    positionClusterServerPid = positionClusterServer;
    positionClusterClientPid = positionClusterClient;
}

void RotaryValveMode::setSwitchRecordSink(RawDataVariantSource* sink, int32_t number)
{
    switchRecordSink = sink;
    valveNumber = number;
}

void RotaryValveMode::setValveIdentity(const std::string& partNumber, uint8_t portCount, uint8_t positionCount,
                                       uint8_t maxTemperature)
{
    valveIdText = partNumber;
    ports = portCount;
    positionsOfType = positionCount;
    tagMaxTemperature = maxTemperature;
    logSwitch(RotaryValveInfoSig::KIND_IDENTITY, 0, 0);
}

std::string RotaryValveMode::stateName() const
{
    switch (state)
    {
    case UNINITIALIZED:
        return "UNINITIALIZED";
    case RESET:
        return "RESET";
    case ERROR:
        return "ERROR";
    case READY:
        return "READY";
    default:
        return "";
    }
}

std::string RotaryValveMode::getStateText() const
{
    std::ostringstream text;
    text << stateName() << ", max pos " << int{getPositionCount()} << ", param pos " << int{paramPosition}
         << ", set pos " << int{setPosition} << ", act pos " << int{actualPosition} << ", ana start "
         << int{analysisStartPosition} << ", run start " << int{runStartPosition} << ", use path " << int{pathUsage}
         << ", param path " << int{paramPath} << ", act path " << int{actualPath} << ", path map ";
    for (const auto& [path, position] : pathMap)
        text << int{path} << ":" << int{position} << " ";
    return text.str();
}

uint16_t RotaryValveMode::getEncoderPosition(uint8_t position) const
{
    const auto found = positionMap.find(position);
    if (found == positionMap.end())
    {
        char text[40];
        std::snprintf(text, sizeof text, "position not found: %d", int{position});
        PANIC(text);
        return 0;
    }
    return static_cast<uint16_t>(wrapTurn(homeOffset - found->second * positionStep));
}

uint8_t RotaryValveMode::getValvePosition(uint16_t encoder) const
{
    // Without a step between the ports no encoder value names a port.
    if (positionStep == 0)
        return 0;
    const int32_t b = wrapTurn(homeOffset - encoder);
    int32_t d = b / positionStep;
    const int32_t portsPerTurn = ENCODER_TURN / (positionStep < 0 ? -positionStep : positionStep);
    if (d < 0)
        d += portsPerTurn;
    for (const auto& [position, port] : positionMap)
    {
        if (port == d || port == d - portsPerTurn)
            return position;
    }
    return 0;
}

uint8_t RotaryValveMode::getPathPosition(uint8_t path) const
{
    const auto found = pathMap.find(path);
    return found == pathMap.end() ? 0 : found->second;
}

bool RotaryValveMode::updateSetPosition(int8_t p, uint8_t fallback)
{
    const uint8_t old = setPosition;
    if (p >= 1)
        setPosition = static_cast<uint8_t>(p);
    else if (p == -1)
    {
        if (fallback != 0)
            setPosition = fallback;
    }
    else if (p < -1)
    {
        const auto n = static_cast<uint8_t>(old + (-p - 1));
        const uint8_t count = getPositionCount();
        setPosition = n > count ? static_cast<uint8_t>(n - count) : n;
    }
    const bool changed = setPosition != old;
    if (changed)
        TRACE_STREAM(scope, 1, traceName << " updateSetPosition(" << int{p} << ", " << int{fallback}
                                         << ") changes set position form " << int{old} << " to " << int{setPosition});
    else
        TRACE_STREAM(scope, 1, traceName << " updateSetPosition(" << int{p} << ", " << int{fallback}
                                         << ") keeps set position " << int{setPosition});
    return changed;
}

bool RotaryValveMode::setPathMap(const std::map<uint8_t, uint8_t>& map)
{
    pathMap = map;
    return true;
}

void RotaryValveMode::setPathUsage(uint8_t flag)
{
    pathUsage = flag;
}

void RotaryValveMode::completeSync(SyncSignal* sync)
{
    if (sync != nullptr)
        sync->Send(0);
}

void RotaryValveMode::dropJob(std::deque<ValveJob>::iterator job)
{
    TRACE_STREAM(scope, 1, traceName << " removes obsolete message from queue");
    completeSync(job->sync);
    SignalFree()(job->message);
    jobs.erase(job);
}

void RotaryValveMode::enqueueCommand(uint8_t command, uint16_t encoder, uint8_t position, uint8_t path,
                                     SyncSignal* sync, uint8_t flag)
{
    if (command == CMD_VALVE_SWITCH)
    {
        // One waiting switch at most: a newer target replaces the waiting one.
        if (jobs.size() > 1 && jobs.back().command == CMD_VALVE_SWITCH)
            dropJob(std::prev(jobs.end()));
    }
    else if (command == CMD_VALVE_INIT && !jobs.empty())
    {
        while (jobs.size() > 1)
            dropJob(std::prev(jobs.end()));
        if (jobs.front().command == CMD_VALVE_INIT)
        {
            TRACE_STREAM(scope, 1, traceName << " ignores init because init already in progress");
            completeSync(sync);
            return;
        }
    }
    auto* data = new uint8_t[REQUEST_LENGTH]{static_cast<uint8_t>(encoder >> 8), static_cast<uint8_t>(encoder & 0xFF),
                                             0, 0, 0, 0, 1, 0};
    ValveJob job;
    job.message = new CanSlaveAppDataSig(canGroup, command, data, REQUEST_LENGTH);
    job.command = command;
    job.sync = sync;
    job.position = position;
    job.path = path;
    job.flag = flag;
    jobs.push_back(job);
    TRACE_STREAM(scope, 1, traceName << " enqueues command " << int{command} << ", encoder " << encoder << ", position "
                                     << int{position} << ", path " << int{path});
    if (jobs.size() == 1)
        sendFirstMessage();
}

void RotaryValveMode::sendPressureLimit(int32_t job, uint16_t limit) const
{
    OSUtil::Send(new PressureLimitSignal(job, limit), pressureLimitClusterPid);
}

void RotaryValveMode::sendFirstMessage()
{
    if (jobs.empty())
        return;
    if (pressureClusterActive)
    {
        const ValveJob& front = jobs.front();
        const uint16_t limit = front.command == CMD_VALVE_SWITCH
                                   ? pressureTable->limitForSwitch(actualPosition, front.position)
                                   : pressureTable->limitForSwitch(PressureLimitTable::INIT_FROM,
                                                                   PressureLimitTable::INIT_TO);
        TRACE_STREAM(scope, 1, traceName << " sends pressure limit " << limit);
        sendPressureLimit(PressureLimitSignal::SWITCH, limit);
        return;
    }
    TRACE_STREAM(scope, 1, traceName << " sends first message from queue");
    startFrontJob();
}

void RotaryValveMode::receivePressureLimitReply()
{
    if (!pressureClusterActive)
    {
        PANIC("this mode does not expect PressureLimitSignals");
        return;
    }
    if (jobs.empty() || jobs.front().message == nullptr)
    {
        TRACE_STREAM(scope, 1, traceName << " receives pressure limit reply without a waiting job");
        return;
    }
    TRACE_STREAM(scope, 1, traceName << " receives pressure limit reply and sends first message");
    startFrontJob();
}

void RotaryValveMode::startFrontJob()
{
    ValveJob& front = jobs.front();
    if (front.command == CMD_VALVE_SWITCH)
    {
        ++switchCount;
        if (switchCountLog != nullptr)
            switchCountLog->enter(nullptr, switchCount, int{front.position});
    }
    else if (switchCountLog != nullptr)
        switchCountLog->enter(nullptr, 0, 0);
    logSwitch(RotaryValveInfoSig::KIND_SWITCH_BEGIN, front.position, 0);
    CanSlaveAppDataSig* message = front.message;
    front.message = nullptr;
    OSUtil::Send(message, canSlaveProxyPid);
}

bool RotaryValveMode::completeFrontJob(uint8_t* flag)
{
    if (!jobInFlight())
    {
        TRACE_STREAM(scope, 1, traceName << " receives a drive message without a job in flight");
        return false;
    }
    if (flag != nullptr)
        *flag = jobs.front().flag;
    completeSync(jobs.front().sync);
    jobs.pop_front();
    return true;
}

void RotaryValveMode::receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error)
{
    if (command != CMD_VALVE_INIT && command != CMD_VALVE_SWITCH)
        return;
    const uint8_t position = command == CMD_VALVE_SWITCH && error == 0 ? getValvePosition(encoder) : 0;
    logSwitch(RotaryValveInfoSig::KIND_SWITCH_END, position, error);
}

void RotaryValveMode::receiveRemoteTorvilanCommandSig(RemoteTorvilanCommandSig* signal)
{
    SignalHandle<RemoteTorvilanCommandSig> owned(signal);
    PANIC("this mode may never receive RemoteTorvilanCommandSig");
}

void RotaryValveMode::receiveCanSlaveValveSignal(CanSlaveValveSignal* signal)
{
    SignalHandle<CanSlaveValveSignal> owned(signal);
    PANIC("this mode may never receive CanSlaveValveSignal");
}

void RotaryValveMode::receivePositionClusterClientSignal(PositionClusterClientSignal* signal)
{
    SignalHandle<PositionClusterClientSignal> owned(signal);
    PANIC("this mode may never receive PositionClusterClientSignal");
}

void RotaryValveMode::receivePositionClusterSignal(PositionClusterServerSignal* signal)
{
    SignalHandle<PositionClusterServerSignal> owned(signal);
    PANIC("this mode may never receive PositionClusterServerSignal");
}

void RotaryValveMode::abandonPreparedSwitch() {}

void RotaryValveMode::dropFrontJob()
{
    if (!jobs.empty())
        dropJob(jobs.begin());
}

bool RotaryValveMode::updatePressureLimits(TotabSignal& command, uint16_t& limit)
{
    const uint16_t old = pressureTable->limitForPosition(actualPosition);
    pressureTable->handleCommand(command);
    limit = pressureTable->limitForPosition(actualPosition);
    return limit != old && !hasPendingJob();
}

void RotaryValveMode::sendPositionEvent(int32_t parameter, int32_t storeMode) const
{
    EventController::sendEvent(POSITION_EVENT_TYPE, ids.positionEvent, parameter, 0, storeMode, false);
}

void RotaryValveMode::logSwitch(uint8_t kind, uint8_t position, uint16_t error)
{
    RotaryValveInfoSig::Record record;
    record.kind = kind;
    record.valveName = valveName;
    record.valveIdText = valveIdText;
    record.ports = ports;
    record.positionsOfType = positionsOfType;
    record.valveLimit = pressureTable != nullptr ? pressureTable->getValveLimit() : 0;
    record.tagMaxTemperature = tagMaxTemperature;
    record.position = position;
    record.error = error;
    for (const int32_t pid : infoReceivers)
        OSUtil::Send(new RotaryValveInfoSig(record), pid);
    if (kind == RotaryValveInfoSig::KIND_SWITCH_BEGIN)
        switchBeginTime = now();
    else if (kind == RotaryValveInfoSig::KIND_SWITCH_END && switchRecordSink != nullptr)
    {
        CAVariant point(VARIANT_OBJECT);
        point.SetMember("ValveNumber", CAVariant(valveNumber));
        point.SetMember("SwitchBegin", CAVariant(switchBeginTime));
        point.SetMember("SwitchEnd", CAVariant(now()));
        point.SetMember("SwitchError", CAVariant(int{error}));
        point.SetMember("Position", CAVariant(int{position}));
        point.SetMember("Runtime", CAVariant(RunTimer::getRunTimeSec()));
        switchRecordSink->SendPoint(point, nullptr);
    }
}
