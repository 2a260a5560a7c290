#include "MoccaMessageHandler.h"

#include "AnaChannelSignal.h"
#include "Assertion.h"
#include "CounterUtil.h"
#include "Cosy.h"
#include "CosyEndSignal.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "EventSignal.h"
#include "GPFunctionSignal.h"
#include "InitSignal.h"
#include "MoccaProcess.h"
#include "MoccaSignals.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PopSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "VeltoGenericNetSig.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
TraceScope handshakeScope("MoccaMessage");

// Mocca message types.
enum : uint16_t
{
    C_START_REQUEST = 1,
    C_MODULE_DONE = 2,
    C_ANA_ABORT = 3,
    C_ANA_REM_START = 4,
    C_REQUEST_SINGLE = 5,
    C_CONTR_DONE = 6,
    C_NEW_TIME = 18,
    C_DEVICE_GONE_ABORT = 19,
    C_JOIN_PARAM_DISTRI = 20,
    C_MAIN_COSY_COMPLETED = 21,
    C_ABORT_DEC = 23,
};

// Internal events of the system state machines.
enum : int32_t
{
    EVENT_ANALYSIS_BEGIN = 1,
    EVENT_START = 3,
    EVENT_SINGLE_START = 4,
    EVENT_ACCEPT = 5,
    EVENT_READY = 7,
    EVENT_PARAMETERS_BACK = 8,
    EVENT_DONE = 9,
    EVENT_ABORT = 12,
    EVENT_ABORT_DONE = 13,
    EVENT_ABORT_CO = 14,
    EVENT_ABORT_DONE_LOGGED = 17,
};

// Internal events to the Mocca process: start and cancel the start watchdog.
constexpr int32_t EVENT_START_WATCHDOG = 20;
constexpr int32_t EVENT_CANCEL_WATCHDOG = 21;

constexpr int32_t TOKEN_ACT_MOCA = 10903;
constexpr int32_t TOKEN_STRS = 10959;
constexpr int32_t REPLY_UNKNOWN_TOKEN = 799;

constexpr int32_t ERROR_START_OUTSIDE_IDLE = 11001;

constexpr int32_t FUNCTION_SET_TIME = 1;
constexpr int32_t FUNCTION_MASTER_TIME = 2;
constexpr int32_t FUNCTION_DISTRIBUTE_TIME = 3;

constexpr int64_t MAX_CLOCK_DIFFERENCE = 2;
constexpr uint32_t SETTLE_MS = 10;

const char* const PARAMETER_SOURCE = "MoccaHomeValues";
const char* const PARAMETER_LIST = "*";

const char* const STATE_NAMES[] = {"Idle", "PStr", "PEnd", "Ana ", "RAna", "Abrt", "WRdy"};

int32_t calendarNow()
{
    return static_cast<int32_t>(OSUtil::GetTime());
}
}  // namespace

MoccaMessageHandler::MoccaMessageHandler(bool) : AppProcess("MoccaMessageHandler", 18, 8000, 1) {}

MoccaMessageHandler::~MoccaMessageHandler()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

const char* MoccaMessageHandler::stateName(int32_t state)
{
    return state >= 0 && state < static_cast<int32_t>(std::size(STATE_NAMES)) ? STATE_NAMES[state] : "????";
}

void MoccaMessageHandler::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        routerPid = signal->getPid("AnaChannelRouter");
        runTimerPid = signal->getPid("RunTimer");
        miscBasePid = signal->getPid("DynamicMiscBase", true);
        parameterHandlerPid = signal->getPid("ParameterHandler", true);
        moccaProcessPid = signal->getPid("MoccaProcess");
        eventControllerPid = signal->getPid("EventController");
    }
    else if (signal->getPhase() == 2)
    {
        history = std::make_unique<DiagBuffer>("AHIS", "%u,%1d,%2d,%2d,%4d");
        history->enter("%s", "time,type,#of modules,stamp");
        stateLog = std::make_unique<DiagBuffer>("MOCA", "%s,%s,%s");
        stateLog->enter("%s", "State,Src,Info");
        networkLog = std::make_unique<DiagBuffer>("CTXTNET", "%s");
        networkLog->enter("%s", "Add/Remve, Node, Flags, Type, Serial, Err");
    }
    AppProcess::DefaultInitHandler(signal);
}

void MoccaMessageHandler::sigHandler(SigBase* signal)
{
    if (auto* event = signalCast<EventSignal>(signal))
    {
        handleEvent(event);
        signal->free();
    }
    else if (auto* message = signalCast<AnaChannelSignal>(signal))
    {
        handleMessage(*message);
        signal->free();
    }
    else if (auto* network = signalCast<VeltoGenericNetSig>(signal))
    {
        handleNetwork(network);
        signal->free();
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* listEnd = signalCast<CosyEndSignal>(signal))
    {
        mainListEnded(listEnd->getResult());
        signal->free();
    }
    // A pop is a push too: it is tested first.
    else if (signalCast<PopSignal>(signal) != nullptr)
    {
        stateEntry("IEV", "ParaPopDone");
        trigger(26);
        trigger(21);
        signal->free();
    }
    else if (signalCast<PushSignal>(signal) != nullptr)
        signal->free();
    else if (signalCast<RemoteStartSignal>(signal) != nullptr)
    {
        handleRemoteStart();
        signal->free();
    }
    else if (auto* function = signalCast<GPFunctionSignal>(signal))
    {
        handleFunction(function);
        signal->free();
    }
    else
        handleSystemSignal(signal);
}

void MoccaMessageHandler::handleEvent(EventSignal* signal)
{
    switch (signal->getEventId())
    {
    case EVENT_ANALYSIS_BEGIN:
        TRACE_PRINTF(handshakeScope, 2, "mocca anaBegin");
        analysisBegin();
        break;
    case EVENT_START:
    case EVENT_SINGLE_START:
        TRACE_PRINTF(handshakeScope, 2, "mocca STRT");
        start(signal->getEventId() == EVENT_SINGLE_START);
        break;
    case EVENT_ACCEPT:
        TRACE_PRINTF(handshakeScope, 2, "mocca StrtRequ");
        if (state == PSTR)
        {
            stateEntry("IEV", "Accept");
            send(single ? C_REQUEST_SINGLE : C_START_REQUEST);
            countMessage();
        }
        break;
    case EVENT_READY:
        TRACE_PRINTF(handshakeScope, 2, "mocca ctrl rdy");
        if (state == WRDY)
        {
            stateEntry("IEV", "Ready");
            send(C_JOIN_PARAM_DISTRI);
            send(C_CONTR_DONE);
            countMessage();
        }
        break;
    case EVENT_PARAMETERS_BACK:
        TRACE_PRINTF(handshakeScope, 2, "mocca anaParam");
        pop();
        break;
    case EVENT_DONE:
        TRACE_PRINTF(handshakeScope, 2, "mocca anaDone");
        analysisDone();
        break;
    case EVENT_ABORT:
        abort();
        break;
    case EVENT_ABORT_DONE:
        abortDone();
        break;
    case EVENT_ABORT_CO:
    case EVENT_ABORT_CO + 1:
    case EVENT_ABORT_CO + 2:
    case EVENT_ABORT_DONE_LOGGED:
    {
        static const char* const texts[] = {"MoAbrtCo", "MoAbrtPa", "MoAbrtTi", "MoAbrtDone"};
        TRACE_PRINTF(handshakeScope, 2, "%s", texts[signal->getEventId() - EVENT_ABORT_CO]);
        break;
    }
    default:
        PANIC("MoccaMessageHandler::EventSignal");
        break;
    }
}

void MoccaMessageHandler::start(bool singleStart)
{
    if (state != IDLE)
    {
        EventController::sendError(ERROR_START_OUTSIDE_IDLE, 0);
        return;
    }
    const uint16_t stamp = createStamp();
    send(singleStart ? C_REQUEST_SINGLE : C_START_REQUEST, masterTime, stamp);
    stateEntry("IEV", singleStart ? "StartS" : "Start");
    // The module that starts the analysis runs its main list, a single one too: only the modules that
    // take a single start's request run it as single.
    single = false;
    enter(PSTR);
    push("IEV", stamp);
    countMessage();
}

void MoccaMessageHandler::analysisBegin()
{
    if (state == ANA)
    {
        stateEntry("IEV", single ? "AnaSBegin" : "AnaBegin");
        if (single)
            mainListEnd();
        else
            startMainList();
    }
    historyEntry(1, state);
    ++analysisCounter;
}

void MoccaMessageHandler::startMainList()
{
    // The sequencer returns the end notification to this handler when the list ends or cannot start.
    Cosy::startList(std::to_string(mainList), 0, new CosyEndSignal(),
                    static_cast<int32_t>(MoccaProcess::getCurrentAnalysisStamp()));
    trigger(27);
    stateEntry("IEV", "CosyStart");
}

void MoccaMessageHandler::mainListEnded(int32_t result)
{
    TRACE_PRINTF(handshakeScope, 2, "MoccaMessageHandler: main list %d ended with %d", static_cast<int>(mainList),
                 static_cast<int>(result));
    trigger(28);
    // A list that failed or could not start leaves the analysis to the error and abort path.
    if (result == 0 && state == ANA)
        mainListEnd();
}

void MoccaMessageHandler::mainListEnd()
{
    stateEntry("IEV", "CosyEnd");
    send(C_MAIN_COSY_COMPLETED);
    countMessage();
}

void MoccaMessageHandler::analysisDone()
{
    if (state != PEND && state != RANA)
        return;
    historyEntry(0, 1);
    stateEntry("IEV", "AnaDone");
    send(C_MODULE_DONE);
    countMessage();
}

void MoccaMessageHandler::abort()
{
    stateEntry("IEV", "Abort");
    const bool running = state != IDLE && state != ABRT;
    if (running)
        send(C_ANA_ABORT);
    abortFlag(true);
    clearStamp(2, true);
    toMoccaProcess(EVENT_CANCEL_WATCHDOG);
    if (running)
        enter(ABRT);
}

void MoccaMessageHandler::abortDone()
{
    stateEntry("IEV", "DoneAbort");
    if (state == ABRT)
    {
        send(C_ABORT_DEC);
        countMessage();
        return;
    }
    trigger(23);
    abortFlag(false);
}

void MoccaMessageHandler::handleMessage(const AnaChannelSignal& message)
{
    const uint16_t type = message.getMessageType();
    switch (type)
    {
    case C_START_REQUEST:
    case C_REQUEST_SINGLE:
        receivedStartRequest(type, message.getValue(), message.getExtra());
        break;
    case C_CONTR_DONE:
        if (state == PSTR)
            ++earlyReady;
        else if (state == WRDY)
            countMessage();
        break;
    case C_MAIN_COSY_COMPLETED:
        if (state == ANA)
            countMessage();
        break;
    case C_MODULE_DONE:
        if (state == PEND || state == RANA)
            countMessage();
        break;
    case C_ANA_REM_START:
        receivedRemoteStart(message.getValue(), message.getExtra());
        break;
    case C_ANA_ABORT:
        receivedAbort();
        break;
    case C_ABORT_DEC:
        if (state == ABRT)
            countMessage();
        else if (state != IDLE)
            ++earlyAbortDecisions;
        break;
    case C_DEVICE_GONE_ABORT:
        if (state != IDLE)
            deviceGone(nullptr);
        break;
    case C_NEW_TIME:
        OSUtil::Send(new GPFunctionSignal(FUNCTION_SET_TIME, message.getValue(), 0, ""), miscBasePid);
        break;
    default:
        // Remote-line and device types, and types without a meaning here.
        break;
    }
}

void MoccaMessageHandler::receivedStartRequest(uint16_t type, int32_t time, uint16_t stamp)
{
    if (state == PSTR)
    {
        countMessage();
        return;
    }
    if (state != IDLE)
        return;
    single = type == C_REQUEST_SINGLE;
    enter(PSTR);
    push("CAN", stamp);
    adoptStamp(stamp, time, false);
    trigger(single ? 15 : 14);
    toMoccaProcess(EVENT_START_WATCHDOG);
    countMessage();
}

void MoccaMessageHandler::receivedRemoteStart(int32_t time, uint16_t stamp)
{
    if (state == RANA)
    {
        incrementMessageCounter();
        return;
    }
    if (state != IDLE)
        return;
    if (aborting)
    {
        refuseRemoteStart();
        return;
    }
    single = false;
    enter(RANA);
    adoptStamp(stamp, time, true);
    OSUtil::Send(new RemoteStartSignal(), runTimerPid);
}

void MoccaMessageHandler::handleRemoteStart()
{
    if (state == RANA)
    {
        send(C_ANA_REM_START);
        incrementMessageCounter();
        return;
    }
    if (state != IDLE)
        return;
    const uint16_t stamp = createStamp();
    const int32_t time = masterTime;
    stateEntry("SIG", "RemStart");
    send(C_ANA_REM_START, time, stamp);
    if (aborting)
    {
        refuseRemoteStart();
        return;
    }
    single = false;
    enter(RANA);
    adoptStamp(stamp, time, true);
}

void MoccaMessageHandler::refuseRemoteStart()
{
    stateEntry("NRA", "-");
    enter(ABRT);
    send(C_ANA_ABORT);
}

void MoccaMessageHandler::receivedAbort()
{
    toMoccaProcess(EVENT_CANCEL_WATCHDOG);
    if (state == ABRT)
        return;
    if (state == IDLE)
    {
        stateEntry("RCA", "SendADec");
        send(C_ABORT_DEC);
        return;
    }
    enter(ABRT);
    clearStamp(3, true);
    trigger(34);
}

void MoccaMessageHandler::deviceGone(const char* info)
{
    const bool wasAborting = state == ABRT;
    if (info != nullptr)
    {
        stateEntry("MOC", info);
        send(C_DEVICE_GONE_ABORT);
    }
    clearStamp(4, true);
    clock(false, ClockASPSignal::KIND_ANALYSIS);
    enter(IDLE);
    trigger(wasAborting ? 36 : 35);
}

void MoccaMessageHandler::handleNetwork(VeltoGenericNetSig* signal)
{
    static const char* const changes[] = {"+L", "-L", "+ ", "- "};
    const uint32_t kind = signal->GetKind();
    const bool counted = signal->HasAttribute20();
    char line[160];
    std::snprintf(line, sizeof line, "%s, %u, %c%c%c%c, %s, %s, %u", kind < 4 ? changes[kind] : "???",
                  static_cast<unsigned>(signal->GetNodeNumber()), counted ? 'A' : '-',
                  signal->HasAttribute10() ? 'R' : '-', signal->HasAttribute04() ? 'S' : '-',
                  signal->HasAttribute02() ? 'C' : '-', signal->GetTypeText().c_str(),
                  signal->GetSerialText().c_str(), static_cast<unsigned>(signal->GetReason()));
    if (networkLog)
        networkLog->enter(nullptr, line);
    if (!counted)
        return;
    if (kind > VeltoGenericNetSig::KIND_NODE_GONE)
    {
        // A report of the bus, not ours to trust: an unknown kind changes nothing.
        TRACE_PRINTF(handshakeScope, 1, "MoccaMessageHandler : Unknown VELTO-Net signal received! (kind %u)",
                     static_cast<unsigned>(kind));
        return;
    }
    if (kind == VeltoGenericNetSig::KIND_NEW_NODE)
        ++modules;
    else if (kind == VeltoGenericNetSig::KIND_NODE_GONE)
    {
        // This module always takes part.
        if (modules > 1)
            --modules;
        else
            TRACE_PRINTF(handshakeScope, 1, "MoccaMessageHandler: node %u gone, module count stays 1",
                         static_cast<unsigned>(signal->GetNodeNumber()));
    }
    else
        return;
    if (state != IDLE)
        deviceGone(kind == VeltoGenericNetSig::KIND_NEW_NODE ? "New" : "Gone");
}

void MoccaMessageHandler::handleCommand(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_ACT_MOCA:
        signal->setStr(stateName(state), 0, 0);
        signal->setInt(state, 1, 0);
        signal->setInt(modules, 2, 0);
        signal->setInt(counter, 3, 0);
        signal->setReplyCode(0);
        signal->setAck(1);
        signal->ReturnToSender();
        return;
    case TOKEN_STRS:
        if (signal->getSender() != eventControllerPid)
        {
            tokenSenders.forward(signal, eventControllerPid);
            return;
        }
        if (signal->getReplyCode() == 0)
        {
            mainList = signal->argCount() > 0 ? signal->getInt(0, 0) : -2;
            signal->setAck(1);
        }
        if (!tokenSenders.returnToSender(signal))
            TRACE_PRINTF(handshakeScope, 1, "MoccaMessageHandler: returned STRS without a waiting sender deleted");
        return;
    default:
        signal->setReplyCode(REPLY_UNKNOWN_TOKEN);
        signal->setAck(1);
        signal->ReturnToSender();
        return;
    }
}

void MoccaMessageHandler::handleFunction(GPFunctionSignal* signal)
{
    if (signal->getFunction() == FUNCTION_DISTRIBUTE_TIME)
        send(C_NEW_TIME, signal->getValue(), 0);
}

void MoccaMessageHandler::enter(State next)
{
    if (state == IDLE && next != IDLE)
        MoccaProcess::setModuleCount(modules);
    if (stateLog)
        stateLog->enter(nullptr, "CAS", stateName(state), stateName(next));
    state = next;
    counter = modules;
    if (next == WRDY)
    {
        // Ready messages that came before this module got here count already; there are never more
        // than the modules.
        counter = std::max(0, modules - earlyReady);
        if (earlyReady != 0 && stateLog)
        {
            char counted[16];
            char early[16];
            std::snprintf(counted, sizeof counted, "%3d", static_cast<int>(counter));
            std::snprintf(early, sizeof early, "%3d", static_cast<int>(earlyReady));
            stateLog->enter(nullptr, "SCS", counted, early);
        }
    }
    earlyReady = 0;
    if (next == ABRT)
    {
        // Another module's abort decision can come before its abort message (they come from different
        // modules) and would be lost: it counts now. This module's own decision always follows.
        counter = std::max(1, modules - earlyAbortDecisions);
    }
    if (next == ABRT || next == IDLE)
        earlyAbortDecisions = 0;
    if (next == IDLE)
    {
        MoccaProcess::setModuleCount(0);
        CounterUtil::clearCounters(1, 39999);
        mainList = -2;
    }
}

void MoccaMessageHandler::countMessage()
{
    if (counter <= 0)
    {
        // More messages than modules (a module counted twice, a late message): the phase is complete
        // already.
        TRACE_PRINTF(handshakeScope, 1, "DecrementMessageCounter: no message expected in %s", stateName(state));
        return;
    }
    if (--counter == 0)
        phaseComplete();
}

void MoccaMessageHandler::incrementMessageCounter()
{
    counter = std::min(counter + 1, modules);
}

void MoccaMessageHandler::phaseComplete()
{
    switch (state)
    {
    case PSTR:
        enter(WRDY);
        trigger(16);
        toMoccaProcess(EVENT_CANCEL_WATCHDOG);
        break;
    case WRDY:
        enter(ANA);
        clock(true, ClockASPSignal::KIND_ANALYSIS);
        OSUtil::Delay(SETTLE_MS);
        if (!single)
            trigger(17);
        trigger(18);
        break;
    case ANA:
        enter(PEND);
        trigger(19);
        break;
    case PEND:
    case RANA:
        enter(IDLE);
        clearStamp(1, false);
        clock(false, ClockASPSignal::KIND_POST_RUN);
        clock(false, ClockASPSignal::KIND_ANALYSIS);
        trigger(22);
        break;
    case ABRT:
        enter(IDLE);
        trigger(23);
        abortFlag(false);
        break;
    default:
        break;
    }
}

void MoccaMessageHandler::send(uint16_t type, int32_t value, uint16_t extra)
{
    OSUtil::Send(new AnaChannelSignal(type, value, extra), routerPid);
}

void MoccaMessageHandler::stateEntry(const char* source, const char* info)
{
    if (stateLog)
        stateLog->enter(nullptr, source, stateName(state), info);
}

void MoccaMessageHandler::historyEntry(int32_t type, int32_t value)
{
    if (history)
        history->enter(nullptr, static_cast<unsigned>(calendarNow()), static_cast<int>(type), static_cast<int>(value),
                       static_cast<int>(modules), static_cast<int>(MoccaProcess::getCurrentAnalysisStamp()));
}

void MoccaMessageHandler::trigger(int32_t number)
{
    EventController::sendTrigger(number);
}

void MoccaMessageHandler::toMoccaProcess(int32_t event)
{
    OSUtil::Send(new EventSignal('I', event, 0, 0, false), moccaProcessPid);
}

void MoccaMessageHandler::clock(bool startIt, int32_t kind)
{
    OSUtil::Send(new ClockASPSignal(startIt, kind), runTimerPid);
}

void MoccaMessageHandler::abortFlag(bool value)
{
    aborting = value;
    OSUtil::Send(new MoccaAbortSignal(value), runTimerPid);
}

uint16_t MoccaMessageHandler::createStamp()
{
    SigBase* signal = new CreateAnalysisStampSignal();
    if (OSUtil::SendSynchronousSignal(signal, runTimerPid, nullptr, -1) != OSUtil::SYNC_RETURNED || signal == nullptr)
        return 0;
    auto* answer = signalCast<CreateAnalysisStampSignal>(signal);
    const uint16_t stamp = answer != nullptr ? answer->getStamp() : 0;
    masterTime = answer != nullptr ? static_cast<int32_t>(answer->getTime()) : 0;
    signal->free();
    return stamp;
}

void MoccaMessageHandler::adoptStamp(uint16_t stamp, int32_t time, bool quiet)
{
    if (stamp == 0)
        return;
    const int64_t difference = static_cast<int64_t>(time) - calendarNow();
    if (time != 0 && !quiet && (difference > MAX_CLOCK_DIFFERENCE || difference < -MAX_CLOCK_DIFFERENCE))
        OSUtil::Send(new GPFunctionSignal(FUNCTION_MASTER_TIME, time, 0, ""), miscBasePid);
    masterTime = time;
    SigBase* signal = new SetAnalysisStampSignal(stamp, static_cast<uint32_t>(time), quiet);
    if (OSUtil::SendSynchronousSignal(signal, runTimerPid, nullptr, -1) == OSUtil::SYNC_RETURNED && signal != nullptr)
        signal->free();
}

void MoccaMessageHandler::clearStamp(uint16_t reason, bool logged)
{
    const uint16_t stamp = MoccaProcess::getCurrentAnalysisStamp();
    // The run timer publishes the next stamp when it takes the clear, and the next start makes that
    // stamp current as soon as the event controller accepts it: the handler goes on (and reports the
    // analysis's end) only once the run timer has done so, or a start at once could take the ended one.
    SigBase* signal = new ClearAnalysisStampSignal(reason);
    if (OSUtil::SendSynchronousSignal(signal, runTimerPid, nullptr, -1) == OSUtil::SYNC_RETURNED && signal != nullptr)
        signal->free();
    lastClearTime = calendarNow();
    if (logged && history)
        history->enter(nullptr, static_cast<unsigned>(lastClearTime), 0, static_cast<int>(reason),
                       static_cast<int>(modules), static_cast<int>(stamp));
}

void MoccaMessageHandler::push(const char* source, uint16_t stamp)
{
    stateEntry(source, "ParaPush");
    OSUtil::Send(new PushSignal(PARAMETER_SOURCE, stamp, PARAMETER_LIST), parameterHandlerPid);
    trigger(25);
}

void MoccaMessageHandler::pop()
{
    OSUtil::Send(new PopSignal(PARAMETER_SOURCE, MoccaProcess::getCurrentAnalysisStamp(), PARAMETER_LIST),
                 parameterHandlerPid);
    stateEntry("IEV", "ParaPop");
}
