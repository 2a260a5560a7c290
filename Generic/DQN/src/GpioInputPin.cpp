/*
 * Keeps the waits, level queries, event switch and remote subscribers of one input pin and serves
 * them when an edge or a level is reported. The derived pin supplies setEdgeReporting and
 * requestLevel; what the line does comes back through edge and levelReport. Changes to waits,
 * subscribers or events end in decideReporting, which keeps edge reporting on while one of them
 * needs it. Completions and queries are held as raw pointers until they are sent, returned or
 * freed.
 */
#include "GpioInputPin.h"

#include "EventController.h"
#include "GPIOEventSig.h"
#include "OSUtilSignal.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <iomanip>

namespace
{
TraceScope pinScope("DQNGpioPin");
}  // namespace

GpioInputPin::GpioInputPin(int32_t pin, int32_t remotePid) : pin(pin), remotePid(remotePid) {}

GpioInputPin::~GpioInputPin()
{
    // Nothing completes once the line is gone: its waits' completions and its queries go with it.
    for (auto& list : waits)
        for (const Wait& wait : list)
            if (wait.completion != nullptr)
                wait.completion->free();
    for (TotabSignal* query : pendingQueries)
        query->free();
}

void GpioInputPin::addWait(uint32_t kind, SyncSignal* completion, int64_t timeoutMs)
{
    // A timeout of 0 means no limit and is stored as -1, which tick passes over and
    // shortestRemaining ignores.
    waits[kind].push_back(Wait{completion, timeoutMs == 0 ? -1 : timeoutMs});
    decideReporting();
}

void GpioInputPin::completeAll(uint32_t kind)
{
    // The list is emptied before the first completion goes out, so ended waits no longer count in
    // hasWaits. Reporting is left to the caller, which may end several kinds and then decide once.
    std::vector<Wait> ended;
    ended.swap(waits[kind]);
    for (const Wait& wait : ended)
        if (wait.completion != nullptr)
            wait.completion->Send(0);
}

void GpioInputPin::stopWaits(uint32_t kind)
{
    completeAll(kind);
    decideReporting();
}

void GpioInputPin::abortWaits()
{
    if (!method)
        return;
    for (uint32_t kind = 0; kind < WAIT_KINDS; ++kind)
        completeAll(kind);
    decideReporting();
}

int64_t GpioInputPin::shortestRemaining(uint32_t kind) const
{
    if (waits[kind].empty())
        return 0;
    // Waits of 300 ms, 120 ms and one without limit give 120. The result stays -1 if none has a
    // limit, while 0 above means that nobody waits.
    int64_t shortest = -1;
    for (const Wait& wait : waits[kind])
        if (wait.remainingMs > 0 && (shortest < 0 || wait.remainingMs < shortest))
            shortest = wait.remainingMs;
    return shortest;
}

bool GpioInputPin::hasWaits() const
{
    return std::any_of(waits.begin(), waits.end(), [](const std::vector<Wait>& list) { return !list.empty(); });
}

void GpioInputPin::edge(uint32_t kind)
{
    if (kind != RISING && kind != FALLING)
    {
        TRACE_STREAM(pinScope, 1, "DQNGpioPin, GPI " << pin << " unexpected event " << kind);
        return;
    }
    // A rising edge also ends the waits for HIGH and a falling one those for LOW, as the line has
    // just reached that level.
    const bool rising = kind == RISING;
    completeAll(kind);
    completeAll(rising ? HIGH : LOW);
    if (eventsOn)
        EventController::sendEvent('V', rising ? EVENT_RISING : EVENT_FALLING, pin);
    const uint32_t lines = 1u << pin;
    const uint32_t edges = rising ? lines : 0;
    for (uint16_t socket : subscribers)
    {
        TRACE_STREAM(pinScope, 1, "GPI " << pin << " sends lines 0x" << std::uppercase << std::hex << std::setfill('0')
                                          << std::setw(4) << lines << " edges 0x" << std::setw(4) << edges
                                          << " to RSID " << std::nouppercase << socket);
        auto* report = new GPIOEventSig();
        report->rsid = socket;
        report->setLevelsAndEdges(static_cast<uint16_t>(lines), static_cast<uint16_t>(edges));
        OSUtil::Send(report, remotePid);
    }
    decideReporting();
}

void GpioInputPin::levelReport(uint32_t kind)
{
    if (kind != HIGH && kind != LOW)
    {
        TRACE_STREAM(pinScope, 1, "DQNGpioPin, GPI " << pin << " unexpected event " << kind);
        return;
    }
    completeAll(kind);
    std::vector<TotabSignal*> answered;
    answered.swap(pendingQueries);
    for (TotabSignal* query : answered)
    {
        (void)query->setInt(kind == HIGH ? 1 : 0, 0, 0);
        query->setAck(1);
        query->ReturnToSender();
    }
    decideReporting();
}

void GpioInputPin::queryLevel(TotabSignal* query)
{
    // The query must be listed before the request: a local pin calls levelReport from within
    // requestLevel and answers it there.
    pendingQueries.push_back(query);
    requestLevel();
}

void GpioInputPin::setEvents(bool on)
{
    eventsOn = on;
    decideReporting();
}

void GpioInputPin::subscribe(uint16_t socket)
{
    (void)subscribers.insert(socket);
    decideReporting();
}

void GpioInputPin::unsubscribe(uint16_t socket)
{
    if (subscribers.erase(socket) != 0)
        decideReporting();
}

void GpioInputPin::tick()
{
    for (auto& list : waits)
    {
        for (auto wait = list.begin(); wait != list.end();)
        {
            if (wait->remainingMs < 0)
                ++wait;
            else if (wait->remainingMs > TICK_MS)
            {
                wait->remainingMs -= TICK_MS;
                ++wait;
            }
            else
            {
                // A timed-out wait is not completed; its completion is freed unsent.
                EventController::sendError(ERROR_WAIT_TIMED_OUT, 0);
                if (wait->completion != nullptr)
                    wait->completion->free();
                wait = list.erase(wait);
            }
        }
    }
    decideReporting();
}

void GpioInputPin::decideReporting()
{
    // Pending queries do not count, as requestLevel fetches their answer without edge reporting.
    const bool wanted = !subscribers.empty() || hasWaits() || eventsOn;
    if (wanted == reporting)
        return;
    reporting = wanted;
    setEdgeReporting(wanted);
}
