#pragma once

#include <cstdint>
#include <initializer_list>

#include "RunnableBase.h"

class ProcessTimers;
class SigBase;

// The process object of an ordinary (object) process: the run loop that receives with the process's
// own filter, unwraps fast signals first, ends on a kill request, and routes every other signal to its
// consumer or to the process's handler. Application processes derive from it. Its handlers run on its
// own process's thread; other threads only make, start and kill it.
class RunnableObject : public RunnableBase
{
public:
    // Most class ids a receive filter holds.
    static constexpr int MAX_FILTER_IDS = 16;

    // State 0, filter {0} (any signal), no timer client.
    RunnableObject();
    // Deletes the timer client, if any, and the filter.
    ~RunnableObject() override;

    void onThreadStart() override;
    // Receives with the own filter, waiting without limit, until a kill request is taken.
    void run() override;
    void onThreadEnd() override;
    // A signal that names a consumer goes to it: 1 when the consumer took it. Any other signal, and one
    // that its consumer did not take, goes to dispatchSignal, whose answer is the result.
    virtual int route(SigBase* signal);
    // Calls sigHandler and answers 0.
    virtual int dispatchSignal(SigBase* signal);
    // The process's handler; this one keeps the signal.
    virtual void sigHandler(SigBase* signal);
    // Frees the signal.
    virtual void handleSystemSignal(SigBase* signal);

    // Replaces the filter with count (clamped to -16..16) followed by that many of the ids; ids missing
    // from the list count as 0.
    void setSignalFilter(int count, std::initializer_list<int> classIds);
    // Replaces the filter with a copy of a whole filter array ({n, |n| ids}, |n| at most 16).
    void setSignalFilter(const int* filter);
    // Adds one class id to the filter's list, keeping the sign of its count, when it is not yet in it
    // and the count is not 0 (and the list has room).
    void addSignalFilter(int classId);
    // The filter of the run loop: {n, |n| ids}.
    const int* getSignalFilter() const { return filter; }

    // The process's timers (its timer client), made on first use for the calling process; none while
    // no timer part is linked.
    ProcessTimers* getTimerClient();
    // The process object of the calling thread's record; null for a thread without record and for an
    // interrupt process.
    static RunnableObject* ofCurrentProcess();

private:
    // Hands the contents of a fast signal to route, with the fast signal's sender, and frees the
    // fast signal.
    void routeFastSignal(SigBase* fastSignal);
    // The loop of run, up to the kill request.
    void receiveUntilKilled();
    // The process leaves the run: its timers, if it has any, stop counting for it.
    void clockOut();

    int* filter;
    ProcessTimers* timerClient;
};
