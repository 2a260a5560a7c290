/*
 * Times the simulated pulses in a process of its own, with one timer per line bit. A GPInfoSignal
 * starts the timer of its bit, and the expiry lets the driver raise that line again.
 */
#include "QTNSimulWait.h"

#include "GPInfoSignal.h"
#include "OSUtilClock.h"
#include "OSUtil.h"
#include "QTNSimulDriver.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"

QTNSimulWait::QTNSimulWait(QTNSimulDriver& driver)
    : AppProcess("QTNSimulWait", PRIORITY, STACK_SIZE, 1), driver(driver)
{
}

QTNSimulWait::~QTNSimulWait() = default;

void QTNSimulWait::sigHandler(SigBase* signal)
{
    if (auto* info = signalCast<GPInfoSignal>(signal))
    {
        SignalHandle<GPInfoSignal> held(info);
        const auto bit = static_cast<uint16_t>(held->getValue());
        // A new bit gets a null entry here, and the reference lets the assignment below store the
        // timer in the map.
        IntervalTimer*& timer = timers[bit];
        // A second pulse on the same line restarts the time, so the line stays low for PULSE_MS
        // from the last write.
        if (timer != nullptr)
            OSUtil::KillTimer(timer);
        timer = OSUtil::SetTimer(QTNSimulDriver::PULSE_MS, bit, 1, nullptr);
        return;
    }
    if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        SignalHandle<TimeOverSignal> held(expiry);
        const auto bit = static_cast<uint16_t>(held->getCookie());
        auto timer = timers.find(bit);
        // An expiry of a timer replaced meanwhile finds another handle and is dropped.
        if (timer == timers.end() || timer->second != held->getTimer())
            return;
        timers.erase(timer);
        driver.endPulse(bit);
        return;
    }
    handleSystemSignal(signal);
}

void QTNSimulWait::end()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // false only for the caller itself
    // Safe to walk the map without a lock, because the process that changes it has been killed
    // first.
    for (auto& [bit, timer] : timers)
        OSUtil::KillTimer(timer);
    timers.clear();
}
