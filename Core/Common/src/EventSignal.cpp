/*
 * Carries one event between processes and gives callers static entry points for raising events.
 * The work behind those entry points lies in handlers, a target lookup and a stamp provider that
 * are installed at start and held in atomics, so that each call loads its pointer once and tests
 * and uses the same value. Until the handlers are installed, raising an event ends in a traced
 * warning.
 */
#include "EventSignal.h"

#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "SignalType.h"
#include "Trace.h"
#include "TraceRegistry.h"

#include <atomic>

TYPED_OBJECT_DEFINE(EventSignal, SigBase, SignalType::KIND_SIGNAL, EventSignal::CLASS_ID, "EventSignal",
                    &newTypedObject<EventSignal>)

namespace
{
TraceScope autoValuesScope("EventSignalSetAutoValues");

// Written once during start, read by every process that raises an event.
std::atomic<EventSignal::SendEventHandler> eventHandler{nullptr};
std::atomic<EventSignal::SendSignalHandler> signalHandler{nullptr};
std::atomic<EventSignal::TargetLookup> targetLookup{nullptr};
std::atomic<EventSignal::StampProvider> stampProvider{nullptr};

void warnNoHandler()
{
    // Looked up at the first warning and kept for the later ones.
    static const TraceScope* scope = TraceRegistry::instance().findScope("Global");
    if (scope != nullptr)
        TRACE_STREAM(*scope, 1, "WARNING: " << "EventSignal: sendEvent called, but no sendEvent method available");
}
}  // namespace

EventSignal::EventSignal() = default;

EventSignal::EventSignal(int32_t type, int32_t number, int32_t parameter, int32_t target, bool excludeTarget)
    : type(type), number(number), parameter(parameter), target(target), excludeTarget(excludeTarget ? 1 : 0)
{
}

EventSignal::~EventSignal() = default;

void EventSignal::Send(int32_t pid)
{
    // The time is taken at sending, not at construction, and replaces an earlier value.
    time = static_cast<uint32_t>(OSUtil::GetTime());
    subSecond = 0;
    const StampProvider provider = stampProvider.load();
    // For type 'S' the provider's 16-bit stamp overwrites whatever parameter the caller gave;
    // without a provider the parameter stays.
    if (provider != nullptr && type == 'S')
    {
        const uint16_t stamp = provider();
        parameter = stamp;
        TRACE_STREAM(autoValuesScope, 1, "EV  : ---- inserted analysis stamp " << stamp << " to ES " << number);
    }
    OSUtil::Send(this, pid);
}

void EventSignal::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The base class comes first and the order of the fields is the data layout, so both sides
    // must agree on it. The parameter mode hides the event's own mode, hence this->mode in the
    // last call.
    SigBase::SerializeData(mode, cursor, remaining);
    serializeI32(type, mode, cursor, remaining);
    serializeI32(number, mode, cursor, remaining);
    serializeI32(parameter, mode, cursor, remaining);
    serializeU32(time, mode, cursor, remaining);
    serializeU16(subSecond, mode, cursor, remaining);
    serializeI32(target, mode, cursor, remaining);
    serializeU8(excludeTarget, mode, cursor, remaining);
    serializeI32(this->mode, mode, cursor, remaining);
}

bool EventSignal::isForController(int32_t controllerId) const
{
    // Target 0 means every controller here, but none when the target is excluded. With target 5,
    // controller 5 takes the event and 6 does not; with exclusion it is the other way round.
    if (excludeTarget == 0)
        return target == 0 || target == controllerId;
    return target != 0 && target != controllerId;
}

void EventSignal::setSendEventHandlers(SendEventHandler onEvent, SendSignalHandler onSignal)
{
    eventHandler.store(onEvent);
    signalHandler.store(onSignal);
}

void EventSignal::setStampProvider(StampProvider provider)
{
    stampProvider.store(provider);
}

void EventSignal::setTargetLookup(TargetLookup lookup)
{
    targetLookup.store(lookup);
}

bool EventSignal::sendToBlock(EventSignal* signal, int32_t block)
{
    const TargetLookup lookup = targetLookup.load();
    const int32_t pid = lookup != nullptr ? lookup(block) : 0;
    // Pid 0 stands for both a missing lookup and a block without a receiver. The signal is
    // consumed either way: freed here or sent on, so the caller must not touch it afterwards.
    if (pid == 0)
    {
        signal->free();
        return false;
    }
    signal->Send(pid);
    return true;
}

uint8_t EventSignal::sendEvent(int32_t type, int32_t number, int32_t parameter, int32_t target, int32_t mode,
                               bool exclude)
{
    const SendEventHandler handler = eventHandler.load();
    if (handler == nullptr)
    {
        warnNoHandler();
        return 0;
    }
    return handler(type, number, parameter, target, mode, exclude);
}

void EventSignal::send(EventSignal* signal)
{
    const SendSignalHandler handler = signalHandler.load();
    if (handler == nullptr)
    {
        warnNoHandler();
        // Without a handler nobody else takes the signal over, so it is freed here; a null signal
        // is tolerated.
        if (signal != nullptr)
            signal->free();
        return;
    }
    handler(signal);
}
