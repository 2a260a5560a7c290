#include "EvCuProcess.h"

#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DynamicCoreParts.h"
#include "EvCu.h"
#include "EventCatalogue.h"
#include "EventController.h"
#include "EventSignal.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "StateEventSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>

namespace
{
TraceScope eventScope("EvCUProcessSigEvent");
TraceScope stateEventScope("EvCUProcessSigStateEvent");

class EvCuProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new EvCuProcess(); }
};

EvCuProcessMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("EvCuProcess", maker);

// The text after " to controllerId " in the traces of a passed-on event.
std::string receiverText(const EventSignal& event)
{
    return std::to_string(event.getTarget()) + (event.isTargetExcluded() ? " (excluded)" : "");
}
}  // namespace

EvCuProcess::EvCuProcess() : CuProcess({"EvCuProcess", "EV", 255, 1024, 0, 0, 50, 10}) {}

EvCuProcess::~EvCuProcess()
{
    // The units, the kept events and the buffers belong to the thread: it ends first.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

void EvCuProcess::sigHandler(SigBase* signal)
{
    if (auto* event = signalCast<EventSignal>(signal))
        handleEventSignal(event);
    else if (auto* answer = signalCast<GPInfoSignal>(signal))
        handleGPInfoSignal(answer);
    else if (auto* command = signalCast<TotabSignal>(signal))
        handleTotabSignal(command);
    else
        handleSystemSignal(signal);
}

void EvCuProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        eventControllerPid = signal->getPid("EventController");
    else if (signal->getPhase() == 2)
    {
        errBuffer = std::make_unique<DiagBuffer>("ERR", "%u,%d");
        err2Buffer = std::make_unique<DiagBuffer>("ERR2", "%u,%d,%u");
        sttBuffer = std::make_unique<DiagBuffer>("STT", "%u,%d");
        nfoBuffer = std::make_unique<DiagBuffer>("NFO", "%u,%d");
        lmtBuffer = std::make_unique<DiagBuffer>("LMT", "%u,%d");
        err2Buffer->enter("%s", "Time,Error,Parameter,Ticks");
    }
    CuProcess::DefaultInitHandler(signal);
}

void EvCuProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        storedEvents.clear();
        errBuffer.reset();
        err2Buffer.reset();
        sttBuffer.reset();
        nfoBuffer.reset();
        lmtBuffer.reset();
        eventControllerPid = 0;
    }
    CuProcess::DefaultDeInitHandler(signal);
}

bool EvCuProcess::acceptBufferSizes(uint16_t outSize, uint16_t)
{
    return outSize >= EvCu::LINE_BUFFER_SIZE;
}

CuBase* EvCuProcess::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new EvCu(controllerId, socketId, getTavokPid(), outSize, inSize, MAX_UNCONFIRMED, this);
}

std::vector<EvCu*> EvCuProcess::units() const
{
    std::vector<CuBase*> all;
    collectCus(all);
    std::vector<EvCu*> typed;
    typed.reserve(all.size());
    for (CuBase* unit : all)
        typed.push_back(static_cast<EvCu*>(unit));
    return typed;
}

void EvCuProcess::sendRequest(int32_t requestId, uint32_t socketId)
{
    if (eventControllerPid == 0)
        return;
    const bool stateEvents = requestId == EventController::REQUEST_STATE_EVENTS;
    auto* request = new GPInfoSignal(requestId, static_cast<int32_t>(socketId),
                                     stateEvents ? "Request-StateEvents" : "Request-EC10");
    if (stateEvents && !startupDone)
        ++stateEventRequests;
    request->Send(eventControllerPid);
}

void EvCuProcess::handleEventSignal(EventSignal* signal)
{
    SignalHandle<EventSignal> event(signal);
    TRACE_FLOW(eventScope);
    auto* stateEvent = signalCast<StateEventSignal>(signal);
    if (stateEvent == nullptr)
        recordEvent(*event);
    if (event->getEventId() == EventController::EVENT_STARTUP_DONE)
    {
        TRACE_STREAM(eventScope, 1, "EVpr: recv EventSignal EC10 (Startup done)");
        startupEvent();
        return;
    }
    if (event->getEventId() == EVENT_NO_ERROR && err2Armed)
    {
        err2Armed = false;
        if (err2Buffer)
            err2Buffer->enter(nullptr, 0u, 0, OSUtil::GetMsTicks());
    }
    else if (event->getEventId() == EVENT_ERROR)
        err2Armed = true;
    if (stateEvent != nullptr)
    {
        TRACE_STREAM(eventScope, 1, "EVpr: recv EventSignal, passed to StateEventSignal handler");
        event.release();
        handleStateEventSignal(stateEvent);
        return;
    }
    applyStoreMode(*event);
    if (event->getMode() == STORE_REMOVE)
        return;
    if (!startupDone)
    {
        // Once EC 10 has gone out, the connections wait only for their state events: an event of that
        // time goes to them when the handshake ends, after the state and stored events, where it was
        // lost before. A stored event reaches them through the store; before EC 10 every other is lost.
        const bool stored = event->getMode() == STORE_APPEND || event->getMode() == STORE_REPLACE;
        if (stateEventRequests > 0 && !stored && heldEvents.size() < MAX_HELD)
            heldEvents.push_back(std::move(event));
        return;
    }
    TRACE_PRINTF(eventScope, 1, "EVpr: recv EventSignal E%c %05d %d to controllerId %s", event->getTypeChar(),
                 event->getEventId(), event->getParameter(), receiverText(*event).c_str());
    for (EvCu* unit : units())
        if (event->isForController(unit->getControllerId()))
            unit->sendEvent(*event);
}

void EvCuProcess::startupEvent()
{
    if (stateEventRequests != 0 || startupDone)
        return;
    for (EvCu* unit : units())
        unit->sendStartupDone();
    if (stateEventRequests == 0)
        startupDone = true;
}

void EvCuProcess::handleStateEventSignal(StateEventSignal* signal)
{
    SignalHandle<StateEventSignal> event(signal);
    TRACE_FLOW(stateEventScope);
    TRACE_PRINTF(stateEventScope, 1, "EVpr: recv StateEventSignal sock=%u E%c %04d %d to controllerId %s",
                 event->getSocketId(), event->getTypeChar(), event->getEventId(), event->getParameter(),
                 receiverText(*event).c_str());
    if (auto* unit = static_cast<EvCu*>(findCu(event->getSocketId())))
        unit->sendEvent(*event);
}

void EvCuProcess::handleGPInfoSignal(GPInfoSignal* signal)
{
    SignalHandle<GPInfoSignal> answer(signal);
    if (answer->getValue() != EventController::REQUEST_STATE_EVENTS)
        return;
    if (auto* unit = static_cast<EvCu*>(findCu(static_cast<uint32_t>(answer->getProcess()))))
    {
        for (const SignalHandle<EventSignal>& stored : storedEvents)
            if (stored->isForController(unit->getControllerId()))
                unit->sendFreshEvent(stored->getTypeChar(), stored->getEventId(), stored->getParameter());
    }
    // Every answer counts, also one for a socket closed meanwhile: else start-up would never be done.
    if (!startupDone)
        stateEventsAnswered();
}

void EvCuProcess::stateEventsAnswered()
{
    if (stateEventRequests > 0)
        --stateEventRequests;
    if (stateEventRequests != 0)
        return;
    completeStartup();
}

void EvCuProcess::completeStartup()
{
    startupDone = true;
    // A connection opened while the handshake ran asked for EC 10 in vain: it learns it now.
    const std::vector<EvCu*> open = units();
    for (EvCu* unit : open)
        if (!unit->hasSentStartupDone())
            unit->sendStartupDone();
    std::vector<SignalHandle<EventSignal>> held;
    held.swap(heldEvents);
    for (const SignalHandle<EventSignal>& event : held)
        for (EvCu* unit : open)
            if (event->isForController(unit->getControllerId()))
                unit->sendEvent(*event);
}

void EvCuProcess::removeStored(const EventSignal& event)
{
    std::erase_if(storedEvents, [&](const SignalHandle<EventSignal>& stored) {
        return stored->getEventType() == event.getEventType() && stored->getEventId() == event.getEventId();
    });
}

void EvCuProcess::applyStoreMode(const EventSignal& event)
{
    switch (event.getMode())
    {
    case STORE_REPLACE:
        removeStored(event);
        [[fallthrough]];
    case STORE_APPEND:
        // The copy keeps the whole filter: an event for all controllers but one must not reach only that
        // one when it is replayed.
        storedEvents.emplace_back(new EventSignal(event.getEventType(), event.getEventId(), event.getParameter(),
                                                  event.getTarget(), event.isTargetExcluded()));
        return;
    case STORE_REMOVE:
        removeStored(event);
        return;
    default:
        return;
    }
}

void EvCuProcess::recordEvent(const EventSignal& event)
{
    if (event.getMode() == STORE_REMOVE || !errBuffer)
        return;
    const auto number = static_cast<unsigned>(event.getEventId());
    switch (event.getTypeChar())
    {
    case 'E':
        recordError(event);
        errBuffer->enter(nullptr, number, event.getParameter());
        return;
    case 'S':
        sttBuffer->enter(nullptr, number, event.getParameter());
        return;
    case 'V':
        nfoBuffer->enter(nullptr, number, event.getParameter());
        return;
    case 'F':
        lmtBuffer->enter(nullptr, number, event.getParameter());
        return;
    default:
        return;
    }
}

void EvCuProcess::recordError(const EventSignal& event)
{
    err2Buffer->enter(nullptr, static_cast<unsigned>(event.getEventId()), event.getParameter(), OSUtil::GetMsTicks());
    std::string text = TraceFormat("[%u] EE %05u %s", static_cast<unsigned>(event.getTime()),
                                   static_cast<unsigned>(event.getEventId()), EventCatalogue::nameOf(event.getEventId()));
    if (event.getParameter() != 0)
        text += " (" + std::to_string(event.getParameter()) + ")";
    earlierError = std::move(previousError);
    previousError = std::move(lastError);
    lastError = std::move(text);
}

void EvCuProcess::handleTotabSignal(TotabSignal* signal)
{
    SignalHandle<TotabSignal> command(signal);
    if (command->getToken() != TOKEN_ERRORS)
    {
        command->setReplyCode(REPLY_UNKNOWN_TOKEN);
        command->setAck(0);
        command.release()->ReturnToSender();
        return;
    }
    command->setStr(lastError.empty() ? "no error" : lastError.c_str(), 0, 0);
    if (!previousError.empty())
        command->setStr(previousError.c_str(), 1, 0);
    if (!earlierError.empty())
        command->setStr(earlierError.c_str(), 2, 0);
    command->setReplyCode(0);
    command->setAck(1);
    command.release()->ReturnToSender();
}

