#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AppProcess.h"
#include "Mutex.h"

class DeInitSignal;
class IntervalTimer;
class RepetitiveNotificationStartSignal;
class RepetitiveNotificationStopSignal;
class RepetitiveNotificationUser;

// The block's repetitive notifications: owners ask for numbered notifications every so many seconds
// or microlitres, during runs only or always; every 100 ms the process integrates the announced flow
// into a volume and sends each owner the slices that are due. It follows the run timer's run start and
// stop. One per block.
//
// Requests, flow, run notifications and ticks arrive on its own thread; the dump of the debug shell
// reads the users from another thread under the process's lock.
class RepetitiveNotificationAdminProcess : public AppProcess
{
public:
    // Time between two checks, in ms, and the period requested from the timer service.
    static constexpr int32_t TIME_BASE_MS = 100;
    static constexpr uint32_t TIMER_REQUEST_MS = 20;

    explicit RepetitiveNotificationAdminProcess(bool unused);
    ~RepetitiveNotificationAdminProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // The dump text of the calling block's process, or none when the block has none.
    static bool dumpOwnBlock(std::string& text);
    std::string dump();

    // The clock time: calendar seconds with the sub-second counter as thousandths.
    static double clockTime();

private:
    void handleStart(RepetitiveNotificationStartSignal* signal);
    void handleStop(RepetitiveNotificationStopSignal* signal);
    // Integrates the flow and sends what is due.
    void check();
    // Volume 0, integration from now, every mark reset (time marks to timeMark, or now when runStop).
    void restartCounting(bool runStop);
    // Seconds of the monotonic millisecond clock, on which the volume is integrated.
    static double monotonicSeconds();

    double lastTickTime = 0;
    double volume = 0;
    double flow = 0;
    IntervalTimer* timer = nullptr;
    Mutex mutex;
    std::map<int32_t, std::unique_ptr<RepetitiveNotificationUser>> users GUARDED_BY(mutex);
};
