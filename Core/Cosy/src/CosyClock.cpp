/*
 * Counts time for one clock and fires the actions hung on it. Times come in as hundredths of a
 * second and are divided by 10 into ticks, the unit of the counter and of the actions. While the
 * clock runs, its timer leads to tick, which counts up and checks the actions. AT and PER may be
 * added to a stopped clock; a WCLK is answered at once there, since its sender waits.
 */
#include "CosyClock.h"

#include "Action.h"
#include "ClockSignals.h"
#include "Cosy.h"
#include "OSUtilClock.h"
#include "Trace.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>

namespace
{
TraceScope clockScope("Clock");
TraceScope clockActionScope("ClockAction");

const char* runText(bool running)
{
    return running ? "STARTED" : "STOPPED";
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

void sendSyncIfAny(int32_t sync, int32_t anaStamp)
{
    if (sync != 0)
        Cosy::sendSync(sync, anaStamp);
}

const char* rangeLabel(int32_t id)
{
    if (Cosy::Clock::isCosyRange(id))
        return "COSY";
    return Cosy::Clock::isListRange(id) ? "LIST" : "????";
}
}  // namespace

namespace Cosy
{

// The cast turns negative ids into large numbers, so 0 to 65535 pass and -1 does not.
bool Clock::isCosyRange(int32_t id)
{
    return static_cast<uint32_t>(id) <= 0xFFFFu;
}

// Needs a bit set among bits 16 to 30: 0x10000 is a list id, 0xFFFF is not. The top bit does not
// count.
bool Clock::isListRange(int32_t id)
{
    return (static_cast<uint32_t>(id) & 0x7FFF0000u) != 0;
}

// The division drops the last digit: a value of 1234 gives 123 ticks.
Clock::Clock(int32_t id, int32_t value) : ticks(value / 10), startValue(value), id(id) {}

Clock::~Clock()
{
    killTimer();
}

void Clock::killTimer()
{
    if (timer != nullptr)
        OSUtil::KillTimer(timer);
    timer = nullptr;
    running = false;
    firstTickDue = false;
}

void Clock::start()
{
    if (!running)
    {
        // Begins with a one-shot of two tick lengths, after which tick puts the repeating timer in
        // place. The id goes along as the cookie by which the manager finds the clock.
        timer = OSUtil::SetTimer(2 * TICK_MS, static_cast<uint32_t>(id), 1, nullptr);
        // If no timer could be had, the clock stays stopped.
        running = timer != nullptr;
        firstTickDue = running;
    }
    TRACE_STREAM(clockScope, 1, "COSY- Clock::start [" << id << "] " << runText(running) << ", handle=" << timer);
}

void Clock::stop()
{
    TRACE_STREAM(clockScope, 1, "COSY- Clock::stop [" << id << "] " << runText(running) << ", handle=" << timer);
    if (!running)
        return;
    killTimer();
    for (auto action = actions.begin(); action != actions.end();)
    {
        // Erasing a WCLK answers its request with result 0 through the action's destructor; AT and
        // PER stay for the next start.
        if ((*action)->getKind() == Action::WCLK)
            action = actions.erase(action);
        else
        {
            (*action)->resetDue();
            ++action;
        }
    }
}

void Clock::tick()
{
    if (!running)
        return;
    if (firstTickDue)
    {
        // The one-shot timer is done and goes by itself.
        firstTickDue = false;
        timer = OSUtil::SetTimer(TICK_MS, static_cast<uint32_t>(id), -1, nullptr);
        running = timer != nullptr;
    }
    ++ticks;
    // check does the sending and answering itself and is called once for each action. The count
    // goes up before, so an action due at 65 fires on the step from 64 to 65.
    std::erase_if(actions, [this](const std::unique_ptr<Action>& action) { return action->check(ticks); });
}

// At tick 40 a time of 250 means 25 ticks: relative, it is due at 65; absolute, tick 25 has
// passed, so the sync goes out at once and nothing is stored.
void Clock::addAt(int32_t time, int32_t sync, int32_t anaStamp, bool absolute)
{
    const int32_t relative = time / 10;
    const int32_t target = absolute ? relative : ticks + relative;
    if (absolute && ticks >= target)
    {
        sendSyncIfAny(sync, anaStamp);
        TRACE_STREAM(clockActionScope, 1, "COSY- Clock |" << std::setw(5) << id << "| AT action NOT added because the time is over!"
                                                          << " abs=" << boolText(absolute));
    }
    else
    {
        actions.push_back(std::make_unique<Action>(Action::AT, absolute, target, sync, anaStamp));
        TRACE_STREAM(clockActionScope, 1, "COSY- Clock |" << std::setw(5) << id << "| AT action added @" << ticks << " + "
                                                          << relative << " = " << target << " " << (absolute ? "ABS" : "rel"));
    }
    traceCount();
}

void Clock::addPer(int32_t period, int32_t sync, int32_t anaStamp)
{
    TRACE_STREAM(clockActionScope, 1, "COSY- Clock |" << std::setw(5) << id << "| time " << period << "| sync " << sync
                                                      << "| anaStmp " << anaStamp);
    const int32_t every = period / 10;
    // Period and sync identify a PER. Periods are compared in ticks, so 500 and 505 count as the
    // same one and just the stamp is renewed.
    auto found = std::find_if(actions.begin(), actions.end(),
                              [&](const std::unique_ptr<Action>& action) { return action->equals(true, every, sync); });
    if (found != actions.end())
    {
        (*found)->setAnaStamp(anaStamp);
        TRACE_STREAM(clockActionScope, 1, "COSY- Clock |" << std::setw(5) << id
                                                          << "| PER action allready EXIST ! update ana-stamp only");
    }
    else
    {
        actions.push_back(std::make_unique<Action>(Action::PER, false, every, sync, anaStamp));
        TRACE_STREAM(clockActionScope, 1, "COSY- Clock |" << std::setw(5) << id << "| PER action added [" << actions.size() << "]");
    }
    traceCount();
}

// The period is divided as in addPer, or the comparison would miss. Finding no match is not an
// error.
void Clock::removePer(int32_t period, int32_t sync)
{
    const int32_t every = period / 10;
    std::erase_if(actions, [&](const std::unique_ptr<Action>& action) {
        return action->getKind() == Action::PER && action->equals(true, every, sync);
    });
}

// Takes over the request and answers it on each path: at once with 0 if the clock stands still, at
// once with 1 if an absolute time is already reached, else later through the action that holds it.
void Clock::addWclk(int32_t time, int32_t sync, int32_t anaStamp, bool absolute, ActionClockSignal* request)
{
    char requestText[24];
    // Formatted before any answer, as the request must not be touched once it has gone back; the
    // traces print this text.
    std::snprintf(requestText, sizeof requestText, "%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(request)));
    if (!running)
    {
        TRACE_STREAM(clockActionScope, 1, "COSY- Clock |" << std::setw(5) << id << "| WCLK action clock is stopped"
                                                          << " abs=" << boolText(absolute) << ", sig=" << requestText << ")");
        sendSyncIfAny(sync, anaStamp);
        request->answer(0, ActionClockSignal::ERROR_STOPPED);
    }
    else
    {
        const int32_t target = absolute ? time / 10 : ticks + time / 10;
        if (absolute && ticks >= target)
        {
            sendSyncIfAny(sync, anaStamp);
            request->answer(1, ActionClockSignal::ERROR_PASSED);
            TRACE_STREAM(clockActionScope, 1, "COSY- Clock |" << std::setw(5) << id << "| WCLK action time is over"
                                                              << " abs=" << boolText(absolute) << ", sig=" << requestText << ")");
        }
        else
        {
            actions.push_back(std::make_unique<Action>(Action::WCLK, absolute, target, sync, anaStamp, request));
            TRACE_STREAM(clockActionScope, 1, "COSY- Clock |" << std::setw(5) << id << "| WCLK action added"
                                                              << " abs=" << boolText(absolute) << ", sig=" << requestText << ")");
        }
    }
    traceCount();
}

void Clock::traceCount() const
{
    TRACE_STREAM(clockActionScope, 1, "----> action list size=" << actions.size());
}

// Leaves the actions alone: if the value jumps from 300 to 900, an AT due at tick 65 fires on the
// next tick.
void Clock::setValue(int32_t value)
{
    startValue = value;
    ticks = value / 10;
}

void Clock::dump(std::string& out) const
{
    char idField[24];
    // List ids are printed in hex and others in decimal; in the line below, 65 ticks show as 6.50.
    if (isListRange(id))
        std::snprintf(idField, sizeof idField, "%#10x", static_cast<unsigned>(id));
    else
        std::snprintf(idField, sizeof idField, "%10d", static_cast<int>(id));
    char line[160];
    std::snprintf(line, sizeof line, "%s-CLOCK[%s], time=%.2f, startValue=%.2f, %s\n", rangeLabel(id), idField, ticks / 10.0,
                  startValue / 10.0, runText(running));
    out += line;
    for (const auto& action : actions)
        action->dump(out);
}
}  // namespace Cosy
