#include "FractionBoxValve.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FractionBedConfigurationSig.h"
#include "FractionBeginSig.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionCollectionPurgeSig.h"
#include "FractionDataConfigSig.h"
#include "FractionDelaySensorConfigSig.h"
#include "FractionEndSig.h"
#include "FractionLockTraySig.h"
#include "FractionSetPositionSig.h"
#include "ODF_PlateGrid.h"
#include "InitSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceScope.h"
#include "Trace.h"

#include <string>
#include <vector>

namespace
{
constexpr const char* NAME = "FractionBoxValve";
constexpr const char* EVENT_CONTROLLER = "EventController";
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t CONTROL = 0x4000;
constexpr uint8_t COMMAND_COLLECT = 0;
constexpr uint8_t COMMAND_PURGE = 1;
constexpr uint8_t COMMAND_FLUSH = 2;
constexpr uint8_t COMMAND_FLUSH_DONE = 2;
constexpr uint8_t COMMAND_FLUSH_ABORTED = 3;
constexpr uint8_t COMMAND_OPEN = 4;
constexpr uint8_t COMMAND_CLOSE = 5;
constexpr uint8_t COMMAND_ACTIVITY = 6;
constexpr uint8_t VALUE_LENGTH = 4;
constexpr int32_t PORT_COUNT = 13;
constexpr int32_t LAST_SWITCHABLE_PORT = 13;
constexpr uint32_t FLUSH_BIT = 1u << 13;
constexpr int32_t REPLY_BAD_ARGUMENT = 502;
constexpr int32_t REPLY_UNKNOWN = 503;
constexpr int32_t LOG_LINES = 100;
constexpr uint32_t HOST_EVENT = 'V';
constexpr int32_t EVENT_FLUSHING = 27032;
constexpr int32_t EVENT_PURGING_PORT = 27022;
constexpr uint32_t WASTE = 12;
constexpr uint32_t AUTO_FLUSH_MS = 500;
constexpr uint32_t AUTO_FLUSH_COOKIE_BASE = 1000;
constexpr int32_t TRIGGER_PURGE_REQUEST = 535;
constexpr int32_t TRIGGER_PURGE_OFF_REQUEST = 536;
constexpr int32_t REPLY_REFUSED = 99;
constexpr int32_t PURGE_START = 1;
constexpr int32_t PURGE_ABORT = 2;
constexpr uint16_t FIRST_RAW_DATA_SOURCE = 200;
constexpr int32_t TRAY_NONE = -1;
constexpr int32_t TRAY_PORTS = 1;
constexpr uint32_t PORTS = FractionBoxValve::PORTS;
constexpr int32_t COLLECTING_DELAY_CALIBRATION = 6;
constexpr const char* UNITS[] = {"FractionBoxHome", "FractionBoxWaste", "FractionBoxRinse", "FractionBoxDelaySensor",
                                 "FractionBoxService", "FractionBoxPark"};
constexpr int32_t FIRST_UNIT_ID = 11;
constexpr int32_t UNIT_KIND = 15;
constexpr int32_t GRID_KIND = 4;
constexpr int32_t OTHER_UNITS_GRID = 12;

ODF_PlateGrid gridOf(int32_t index, bool flag, int32_t volume = 0)
{
    ODF_PlateGrid grid;
    grid.grid_idx = index;
    grid.grid_type = GRID_KIND;
    grid.grid_num_points = {1, 1};
    grid.volume = volume;
    grid.isindexaddressed = flag;
    return grid;
}

std::string positionText(const FractionSetPositionSig& position)
{
    return "tray " + std::to_string(position.tray) + ", rack " + std::to_string(position.rack) + ", unit " +
           std::to_string(position.unit) + ", row " + std::to_string(position.row) + ", col " + std::to_string(position.col);
}

const char* const PURGE_TIME_DEFAULTS[] = {"PURGE:TIME 10"};
const ParameterDescription PURGE_TIME = {
    ParameterDescription::KIND_BASIC,
    ParameterDescription::CATEGORY_HOME,
    1,
    0,
    2,
    {{ParameterDescription::ROLE_SET, "PURGE:TIME <inout:Int_1_300>", CONTROL, FractionBoxValve::TOKEN_PURGE_TIME},
     {ParameterDescription::ROLE_QUERY, "PURGE:TIME? <out:Int_1_300>", QUERY, FractionBoxValve::TOKEN_PURGE_TIME_QUERY},
     {},
     {}},
    2,
    PURGE_TIME_DEFAULTS,
};

const char* const PURGE_PORTS_DEFAULTS[] = {"PURGE:PORTS 1,11"};
const ParameterDescription PURGE_PORTS = {
    ParameterDescription::KIND_BASIC,
    ParameterDescription::CATEGORY_HOME,
    1,
    0,
    2,
    {{ParameterDescription::ROLE_SET, "PURGE:PORTS <inout:Int_1_11><inout:Int_1_11>", CONTROL,
      FractionBoxValve::TOKEN_PURGE_PORTS},
     {ParameterDescription::ROLE_QUERY, "PURGE:PORTS? <out:Int_1_11><out:Int_1_11>", QUERY,
      FractionBoxValve::TOKEN_PURGE_PORTS_QUERY},
     {},
     {}},
    2,
    PURGE_PORTS_DEFAULTS,
};

const char* const FLUSH_TIME_DEFAULTS[] = {"FLUSH:TIME 3"};
const ParameterDescription FLUSH_TIME = {
    ParameterDescription::KIND_BASIC,
    ParameterDescription::CATEGORY_HOME,
    1,
    0,
    2,
    {{ParameterDescription::ROLE_SET, "FLUSH:TIME <inout:Int_1_60>", CONTROL, FractionBoxValve::TOKEN_FLUSH_TIME},
     {ParameterDescription::ROLE_QUERY, "FLUSH:TIME? <out:Int_1_60>", QUERY, FractionBoxValve::TOKEN_FLUSH_TIME_QUERY},
     {},
     {}},
    2,
    FLUSH_TIME_DEFAULTS,
};

// The volume parameters "VOL1" to "VOL11", with the texts they point to.
struct VolumeParameters
{
    VolumeParameters()
    {
        for (uint32_t port = 1; port <= PORTS; ++port)
        {
            const std::string name = "VOL" + std::to_string(port);
            Texts& text = texts[port - 1];
            text = {name + " <inout:Int_0_2147483647>", name + "? <out:Int_0_2147483647>", name + " 0"};
            text.defaults[0] = text.value.c_str();
            const int32_t token = FractionBoxValve::TOKEN_VOLUME + 2 * static_cast<int32_t>(port - 1);
            descriptions[port - 1] = {ParameterDescription::KIND_BASIC,
                                      ParameterDescription::CATEGORY_HOME,
                                      1,
                                      0,
                                      2,
                                      {{ParameterDescription::ROLE_SET, text.set.c_str(), CONTROL, token},
                                       {ParameterDescription::ROLE_QUERY, text.query.c_str(), QUERY, token + 1},
                                       {},
                                       {}},
                                      2,
                                      text.defaults};
        }
    }
    struct Texts
    {
        std::string set;
        std::string query;
        std::string value;
        const char* defaults[1] = {};
    };
    std::array<Texts, PORTS> texts;
    std::array<ParameterDescription, PORTS> descriptions{};
};

// Built before main, so that no thread builds them.
const VolumeParameters VOLUMES;

const std::vector<const ParameterDescription*>& parameters()
{
    static const std::vector<const ParameterDescription*> all = [] {
        std::vector<const ParameterDescription*> list = {&PURGE_TIME, &PURGE_PORTS, &FLUSH_TIME};
        for (const ParameterDescription& volume : VOLUMES.descriptions)
            list.push_back(&volume);
        return list;
    }();
    return all;
}

TraceScope scope(NAME);

const TraceFunction testFunction(
    [](StringTokenizer&) {
        TRACE_STREAM(scope, 1, "FractionBoxTest: OK");
        return 0;
    },
    "FractionBoxTest() - traces that the fraction box's valve is built in");

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"ACT:PORTS? <out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1>"
     "<out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1><out:Int_0_1>",
     FractionBoxValve::TOKEN_PORTS, NAME, nullptr, QUERY},
    {"PURGE <inout:Int_0_1>", FractionBoxValve::TOKEN_PURGE, EVENT_CONTROLLER, nullptr, CONTROL},
    {"VOL? <out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647>"
     "<out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647>"
     "<out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647>",
     FractionBoxValve::TOKEN_VOLUMES_QUERY, NAME, nullptr, QUERY},
    {"ACT:PURGE? <out:Int_0_2147483647>", FractionBoxValve::TOKEN_PURGE_LEFT, NAME, nullptr, QUERY},
    {"ACT:FLUSH? <out:Int_0_2147483647>", FractionBoxValve::TOKEN_FLUSH_LEFT, NAME, nullptr, QUERY},
    {"FLUSH <inout:Int_0_1>", FractionBoxValve::TOKEN_FLUSH, EVENT_CONTROLLER, nullptr, CONTROL},
    {"OPEN <inout:Int_1_16>", FractionBoxValve::TOKEN_OPEN, NAME, nullptr, CONTROL},
    {"CLOSE <inout:Int_1_16>", FractionBoxValve::TOKEN_CLOSE, NAME, nullptr, CONTROL},
    {"SRV <inout:Int_0_1>", FractionBoxValve::TOKEN_SERVICE, EVENT_CONTROLLER, nullptr, CONTROL},
    {"SRV? <out:Int_0_1>", FractionBoxValve::TOKEN_SERVICE_QUERY, EVENT_CONTROLLER, nullptr, QUERY},
};

// The panic text of a request that must not meet a pending one; null for the others.
const char* pendingBreach(SigBase* signal)
{
    if (signalCast<FractionBeginSig>(signal) != nullptr || signalCast<FractionEndSig>(signal) != nullptr)
        return "FractionBoxValve, fraction collector sig pending!";
    if (signalCast<FractionCollectionPurgeSig>(signal) != nullptr)
        return "FractionBoxValve::sigHandler(FractionCollectionPurgeSig*): fraction collector sig pending!";
    return nullptr;
}
}  // namespace

FractionBoxValve::FractionBoxValve() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

FractionBoxValve::~FractionBoxValve() = default;

void FractionBoxValve::sigHandler(SigBase* signal)
{
    if (auto* event = signalCast<EventSignal>(signal))
    {
        SignalHandle<EventSignal> held(event);
        handleEvent(*event);
    }
    else if (handleRequest(signal))
        return;
    else if (auto* answer = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(answer);
        handleAnswer(*answer);
    }
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        OSUtil::Send(new FractionCollectionHWReadySig(1), fractionCollectionPid);
    }
    else if (auto* timer = signalCast<TimeOverSignal>(signal))
    {
        const uint32_t cookie = timer->getCookie();
        signal->free();
        timeOver(cookie);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(*command);
    else
        handleSystemSignal(signal);
}

void FractionBoxValve::answer(FractionCollectionHWIFSig* request, int32_t reply)
{
    request->setReply(reply);
    request->Send(fractionCollectionPid);
}

bool FractionBoxValve::handleRequest(SigBase* signal)
{
    auto* request = signalCast<FractionCollectionHWIFSig>(signal);
    if (request == nullptr)
        return false;
    // The collector's queue keeps one request outstanding: a fraction or purge request meeting a pending
    // one is a broken queue.
    if (const char* breach = pendingBreach(signal); breach != nullptr && pending != nullptr)
    {
        PANIC(breach);
        answer(request, REPLY_REFUSED);
        return true;
    }
    if (auto* begin = signalCast<FractionBeginSig>(signal))
    {
        if (begin->collectingState == COLLECTING_DELAY_CALIBRATION)
        {
            TRACE_STREAM(scope, 1, NAME << ", FC_DELAY_CALIBRATION, ignored");
            answer(request, 0);
            return true;
        }
        if (targetPort == 0)
        {
            TRACE_STREAM(scope, 1, NAME << ", FRACTION BEGIN, ignored");
            answer(request, 0);
            return true;
        }
        // A fraction that begins keeps the valve on its port: no automatic flush cuts into it.
        autoFlushArmed = false;
        note("FRACTION BEGIN, port " + std::to_string(targetPort));
        send(COMMAND_COLLECT, targetPort);
        pending = request;
    }
    else if (auto* end = signalCast<FractionEndSig>(signal))
    {
        if (targetPort == 0)
        {
            TRACE_STREAM(scope, 1, NAME << ", FRACTION END, ignored");
            answer(request, REPLY_REFUSED);
            return true;
        }
        note("FRACTION END, port " + std::to_string(targetPort) + (end->closeValve != 0 ? "" : ", do NOT close valve!"));
        if (end->closeValve == 0)
        {
            answer(request, 0);
            return true;
        }
        send(COMMAND_COLLECT, WASTE);
        startAutoFlush();
        pending = request;
    }
    else if (auto* position = signalCast<FractionSetPositionSig>(signal))
    {
        const std::string text = positionText(*position);
        TRACE_STREAM(scope, 1, NAME << ", FRACTION POS: " << text);
        // The position comes from a method: one the box does not have is refused.
        if (position->tray == TRAY_NONE)
            targetPort = 0;
        else if (position->tray == TRAY_PORTS && position->unit >= 1 && position->unit <= static_cast<int32_t>(PORTS))
            targetPort = static_cast<uint32_t>(position->unit);
        else
        {
            TRACE_FORCE_STREAM((position->tray == TRAY_PORTS ? "FractionBoxValve, invalid fraction port: "
                                                             : "FractionBoxValve, invalid tray: ")
                               << text);
            answer(request, REPLY_REFUSED);
            return true;
        }
        answer(request, 0);
    }
    else if (signalCast<FractionLockTraySig>(signal) != nullptr)
    {
        TRACE_STREAM(scope, 1, NAME << ", FRACTION LOCK TRAY, nothing to do");
        answer(request, 0);
    }
    else if (auto* activity = signalCast<FractionCollectionHWActivitySig>(signal))
    {
        if (purging)
        {
            if (log)
                log->enterString("CLUSTER MODE, no change while purging");
            answer(request, REPLY_REFUSED);
            return true;
        }
        inactive = activity->activity == 0;
        send(COMMAND_ACTIVITY, inactive ? 0 : 1);
        answer(request, 0);
    }
    else if (auto* purge = signalCast<FractionCollectionPurgeSig>(signal))
    {
        if (purge->command == PURGE_START)
        {
            if (purging)
            {
                answer(request, REPLY_REFUSED);
                return true;
            }
            TRACE_STREAM(scope, 1, "PurgeSig: start purging");
            EventController::sendTrigger(TRIGGER_PURGE_REQUEST);
        }
        else if (purge->command == PURGE_ABORT && purging)
        {
            TRACE_STREAM(scope, 1, "PurgeSig: abort purging");
            EventController::sendTrigger(TRIGGER_PURGE_OFF_REQUEST);
        }
        answer(request, 0);
    }
    else
        return false;
    return true;
}

void FractionBoxValve::sendBedConfiguration()
{
    OSUtil::Send(new FractionBedConfigurationSig(1, ODF_PlateGrid(), "", static_cast<int32_t>(PORTS), 1, 1),
                 fractionCollectionPid);
    for (uint32_t port = 1; port <= PORTS; ++port)
        sendPortConfiguration(port);
    int32_t id = FIRST_UNIT_ID;
    for (const char* unit : UNITS)
        OSUtil::Send(new FractionBedConfigurationSig(UNIT_KIND, gridOf(OTHER_UNITS_GRID, false), unit, -1, 1, id++),
                     fractionCollectionPid);
}

void FractionBoxValve::sendPortConfiguration(uint32_t port)
{
    OSUtil::Send(new FractionBedConfigurationSig(UNIT_KIND, gridOf(static_cast<int32_t>(port), true, volumes[port - 1]),
                                                 "FractionBoxPort" + std::to_string(port), 1, 1, 1),
                 fractionCollectionPid);
}

void FractionBoxValve::note(const std::string& text)
{
    const std::string line = std::string(NAME) + ", " + text;
    TRACE_STREAM(scope, 1, line);
    if (log)
        log->enterString(line);
}

void FractionBoxValve::handleEvent(const EventSignal& event)
{
    switch (event.getEventId())
    {
    case EVENT_PURGE_ON:
        note("purge ports " + std::to_string(firstPurgePort) + ".." + std::to_string(lastPurgePort) + " for " +
             std::to_string(purgeTime) + "s");
        send(COMMAND_PURGE, firstPurgePort);
        purgeOffRequested = false;
        purging = true;
        purgeStart = OSUtil::GetTime();
        break;
    case EVENT_PURGE_OFF:
        note("purge off");
        if (!purgeOutstanding)
            send(COMMAND_PURGE, WASTE);
        purgeOffRequested = true;
        purgeStepPort = 0;
        break;
    case EVENT_FLUSH_ON:
        note("flushing " + std::to_string(flushTime) + "s");
        send(COMMAND_FLUSH, flushTime);
        EventController::sendEvent(HOST_EVENT, EVENT_FLUSHING, static_cast<int32_t>(flushTime));
        flushing = true;
        flushStart = OSUtil::GetTime();
        break;
    case EVENT_FLUSH_OFF:
        note("flush off");
        send(COMMAND_FLUSH, 0);
        EventController::sendTrigger(TRIGGER_FLUSH_DONE);
        flushing = false;
        autoFlushArmed = false;
        break;
    case EVENT_SERVICE_ON:
        note("service mode on");
        EventController::sendTrigger(TRIGGER_SERVICE_ON);
        serviceMode = true;
        break;
    case EVENT_SERVICE_OFF:
        note("service mode off");
        send(COMMAND_ACTIVITY, inactive ? 0 : 1);
        EventController::sendTrigger(TRIGGER_SERVICE_OFF);
        serviceMode = false;
        break;
    default:
        break;
    }
}

void FractionBoxValve::send(uint8_t command, uint32_t value)
{
    switch (command)
    {
    case COMMAND_COLLECT:
        ports = 1u << value;
        break;
    case COMMAND_PURGE:
        ports = 1u << value;
        purgeOutstanding = true;
        break;
    case COMMAND_FLUSH:
        ports = value > 0 ? ports | FLUSH_BIT : ports & ~FLUSH_BIT;
        break;
    case COMMAND_OPEN:
        ports |= 1u << value;
        break;
    case COMMAND_CLOSE:
        ports &= ~(1u << value);
        break;
    case COMMAND_ACTIVITY:
        ports = value != 0 ? WASTE_OPEN : 0;
        break;
    default:
        break;
    }
    auto* data = new uint8_t[VALUE_LENGTH]{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                           static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    OSUtil::Send(new CanSlaveAppDataSig(GROUP, command, data, VALUE_LENGTH), canSlaveProxyPid);
}

void FractionBoxValve::handleAnswer(const CanSlaveAppDataSig& answer)
{
    // The answers come over the bus: one of the wrong length or an unknown command is reported and
    // dropped.
    if (answer.getDataLength() != VALUE_LENGTH && answer.getCommand() != COMMAND_FLUSH_DONE &&
        answer.getCommand() != COMMAND_FLUSH_ABORTED)
    {
        TRACE_FORCE_STREAM("FractionBoxValve, invalid valve data!");
        return;
    }
    uint8_t bytes[VALUE_LENGTH] = {};
    (void)answer.copyData(bytes, VALUE_LENGTH);
    const uint32_t value = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    switch (answer.getCommand())
    {
    case COMMAND_COLLECT:
        if (value == WASTE)
            targetPort = 0;
        if (pending != nullptr)
        {
            FractionCollectionHWIFSig* request = pending;
            pending = nullptr;
            this->answer(request, 0);
        }
        break;
    case COMMAND_PURGE:
        purgeAnswered(value);
        break;
    case COMMAND_FLUSH_DONE:
        flushEnded("flush done");
        break;
    case COMMAND_FLUSH_ABORTED:
        flushEnded("flush aborted");
        break;
    default:
        TRACE_FORCE_STREAM("FractionBoxValve, unknown command!");
        break;
    }
}

void FractionBoxValve::flushEnded(const char* text)
{
    TRACE_STREAM(scope, 1, NAME << ", " << text);
    EventController::sendTrigger(TRIGGER_FLUSH_DONE);
    flushing = false;
    ports &= ~FLUSH_BIT;
}

void FractionBoxValve::purgeAnswered(uint32_t port)
{
    purgeOutstanding = false;
    if (port == WASTE)
    {
        if (!purgeOffRequested)
            note("purge done, waste is open");
        EventController::sendTrigger(TRIGGER_PURGE_DONE);
        purging = false;
        TRACE_STREAM(scope, 1, "FractionBoxValve::SendPurgeDoneToFractionCollector()");
        OSUtil::Send(new FractionCollectionPurgeSig(0, 0), fractionCollectionPid);
        return;
    }
    if (purgeOffRequested)
    {
        send(COMMAND_PURGE, WASTE);
        return;
    }
    note("purging port " + std::to_string(port));
    purgeStepPort = port;
    (void)OSUtil::SetTimer(purgeTime * 1000, port, 1, nullptr);
    EventController::sendEvent(HOST_EVENT, EVENT_PURGING_PORT, static_cast<int32_t>(port));
    startAutoFlush();
}

void FractionBoxValve::startAutoFlush()
{
    autoFlushArmed = true;
    ++autoFlushCookie;
    (void)OSUtil::SetTimer(AUTO_FLUSH_MS, AUTO_FLUSH_COOKIE_BASE + autoFlushCookie, 1, nullptr);
}

void FractionBoxValve::timeOver(uint32_t cookie)
{
    if (cookie >= AUTO_FLUSH_COOKIE_BASE)
    {
        if (autoFlushArmed && cookie == AUTO_FLUSH_COOKIE_BASE + autoFlushCookie)
        {
            autoFlushArmed = false;
            EventController::sendTrigger(TRIGGER_FLUSH_AUTO);
        }
        return;
    }
    // A step timer that purge off forgot no longer matches.
    if (cookie == 0 || cookie != purgeStepPort)
        return;
    purgeStepPort = 0;
    send(COMMAND_PURGE, cookie >= lastPurgePort ? WASTE : cookie + 1);
}

int32_t FractionBoxValve::switchPort(TotabSignal& command, uint8_t valveCommand)
{
    if (!serviceMode)
        return REPLY_NOT_IN_SERVICE;
    const int32_t port = command.getInt(0, 0);
    if (port > LAST_SWITCHABLE_PORT)
        return REPLY_BAD_ARGUMENT;
    send(valveCommand, static_cast<uint32_t>(port));
    return 0;
}

void FractionBoxValve::handleCommand(TotabSignal& command)
{
    int32_t reply = 0;
    switch (command.getToken())
    {
    case TOKEN_PORTS:
        for (int32_t port = 1; port <= PORT_COUNT; ++port)
            (void)command.setInt((ports >> port) & 1u, static_cast<uint32_t>(port - 1), 0);
        break;
    case TOKEN_PURGE_LEFT:
    {
        const int64_t left = purging ? static_cast<int64_t>(lastPurgePort - firstPurgePort + 1) * purgeTime + purgeStart -
                                           OSUtil::GetTime()
                                     : 0;
        (void)command.setInt(static_cast<int32_t>(left > 0 ? left : 0), 0, 0);
        break;
    }
    case TOKEN_PURGE_TIME:
        purgeTime = static_cast<uint32_t>(command.getInt(0, 0));
        break;
    case TOKEN_PURGE_TIME_QUERY:
        (void)command.setInt(static_cast<int32_t>(purgeTime), 0, 0);
        break;
    case TOKEN_PURGE_PORTS:
    {
        const int32_t first = command.getInt(0, 0);
        const int32_t last = command.getInt(1, 0);
        if (first > last)
            reply = REPLY_BAD_ARGUMENT;
        else
        {
            firstPurgePort = static_cast<uint32_t>(first);
            lastPurgePort = static_cast<uint32_t>(last);
        }
        break;
    }
    case TOKEN_PURGE_PORTS_QUERY:
        (void)command.setInt(static_cast<int32_t>(firstPurgePort), 0, 0);
        (void)command.setInt(static_cast<int32_t>(lastPurgePort), 1, 0);
        break;
    case TOKEN_FLUSH_LEFT:
    {
        const int64_t left = flushing ? static_cast<int64_t>(flushTime) + flushStart - OSUtil::GetTime() : 0;
        (void)command.setInt(static_cast<int32_t>(left > 0 ? left : 0), 0, 0);
        break;
    }
    case TOKEN_FLUSH_TIME:
        flushTime = static_cast<uint32_t>(command.getInt(0, 0));
        break;
    case TOKEN_FLUSH_TIME_QUERY:
        (void)command.setInt(static_cast<int32_t>(flushTime), 0, 0);
        break;
    case TOKEN_OPEN:
        reply = switchPort(command, COMMAND_OPEN);
        break;
    case TOKEN_CLOSE:
        reply = switchPort(command, COMMAND_CLOSE);
        break;
    case TOKEN_VOLUMES_QUERY:
        for (uint32_t port = 1; port <= PORTS; ++port)
            (void)command.setInt(volumes[port - 1], port - 1, 0);
        break;
    default:
    {
        const int32_t offset = command.getToken() - TOKEN_VOLUME;
        if (offset < 0 || offset >= static_cast<int32_t>(2 * PORTS) || offset % 2 != 0)
        {
            reply = REPLY_UNKNOWN;
            break;
        }
        const auto port = static_cast<uint32_t>(offset / 2 + 1);
        volumes[port - 1] = command.getInt(0, 0);
        // Before the bed's first configuration the volume goes with it.
        if (bedConfigured)
            sendPortConfiguration(port);
        break;
    }
    }
    command.setReplyCode(reply);
    command.setAck(reply == 0 ? 1 : 0);
    command.ReturnToSender();
}

void FractionBoxValve::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
        fractionCollectionPid = signal->getPid("FractionCollectionProcess");
        for (const ParameterDescription* parameter : parameters())
            ParameterHandler::registerParameter(parameter, NAME, NAME, true, -1);
    }
    else if (signal->getPhase() == 2)
    {
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), canSlaveProxyPid);
        log = std::make_unique<DiagBuffer>("FBOX", "%s", LOG_LINES);
        OSUtil::Send(new FractionDataConfigSig(FIRST_RAW_DATA_SOURCE), fractionCollectionPid);
    }
    else if (signal->getPhase() == 3)
    {
        OSUtil::Send(new FractionDelaySensorConfigSig(200.0, 0.0, 0.0, 2), fractionCollectionPid);
        sendBedConfiguration();
        bedConfigured = true;
    }
    else if (signal->getPhase() == 6)
        OSUtil::SetTimeBase(100);
    AppProcess::DefaultInitHandler(signal);
}

void FractionBoxValve::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        for (const ParameterDescription* parameter : parameters())
            ParameterHandler::unregisterParameter(parameter, parameter->rows[0].token, NAME);
    }
    AppProcess::DefaultDeInitHandler(signal);
}
