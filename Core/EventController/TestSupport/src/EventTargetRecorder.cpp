/*
 * Records events on the target process's thread and lets a test wait for them. Probe signals pass
 * through the same queue as events, so counting them shows how far the log has got.
 */
#include "EventTargetRecorder.h"

#include "EventSignal.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

EventTargetRecorder::EventTargetRecorder(Format format) : format(std::move(format))
{
    target.onSignal = [this](SigBase* signal) {
        // Plain format would name the constructor's parameter, already moved from; this-> reaches
        // the member.
        if (auto* event = signalCast<EventSignal>(signal))
            log.Add(this->format(*event));
        else if (signalCast<ProbeSig>(signal) != nullptr)
            ++marks;
        signal->free();
    };
}

EventTargetRecorder::~EventTargetRecorder() = default;

void EventTargetRecorder::Enter(InitSignal& init)
{
    process = std::make_unique<ScopedProcess>(target, "EvCuProcess", init.getBlock());
    init.setPid("EvCuProcess", process->pid);
}

int32_t EventTargetRecorder::Pid() const
{
    return process != nullptr ? process->pid : 0;
}

std::vector<std::string> EventTargetRecorder::Take(size_t count)
{
    // With seen 4 and count 2 this waits for 6 entries; on timeout the expectation fails, yet
    // whatever came is still returned.
    if (count == 0)
        EXPECT_TRUE(Drain());
    else
        EXPECT_TRUE(WaitUntil([&] { return log.Entries().size() >= seen + count; }));
    // One copy serves both the result and seen, so entries logged meanwhile stay for the next
    // call.
    const std::vector<std::string> all = log.Entries();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
    seen = all.size();
    return fresh;
}

bool EventTargetRecorder::Drain()
{
    // The queue is first in, first out: once the mark is handled, so is everything before it.
    const int before = marks.load();
    // Sent only after before is read; otherwise this mark could already be counted and the wait
    // would time out.
    OSUtil::Send(new ProbeSig(), Pid());
    return WaitUntil([&] { return marks.load() > before; });
}

std::string EventTargetRecorder::Text(const EventSignal& event)
{
    return std::string(1, event.getTypeChar()) + std::to_string(event.getEventId()) + "," +
           std::to_string(event.getParameter());
}
