/*
 * Follows one side's temperature towards its setpoint and sends triggers for heating or cooling,
 * readiness, equilibration and leaving the band. check() is fed sample by sample: a new setpoint
 * restarts the measurement, in-band samples lead to ready and then through an optional
 * equilibration, and a run of out-of-band samples starts over. Side 0 takes the left fields of the
 * sample and the first trigger number of each pair, any other side the right ones.
 */
#include "FennoTempMonitor.h"

#include "DiagBuffer.h"
#include "EventController.h"
#include "FennoPeltierTrace.h"
#include "FennoTempSig.h"
#include "OSUtilClock.h"
#include "Trace.h"

#include <cmath>

namespace
{
constexpr double SMALLEST_BAND = 0.5;
const char* const SIDE_NAMES[] = {"left", "right"};

TraceScope performanceTrace("FennoPerformance");
}  // namespace

FennoTempMonitor::FennoTempMonitor(int32_t side) : side(side) {}

void FennoTempMonitor::trigger(int32_t left, int32_t right) const
{
    EventController::sendTrigger(side == 0 ? left : right);
}

void FennoTempMonitor::log(const char* text, double first, double second) const
{
    if (eventLog != nullptr)
        eventLog->enter(nullptr, text, first, second);
}

void FennoTempMonitor::sendReady()
{
    trigger(562, 569);
    readySent = true;
}

void FennoTempMonitor::restart()
{
    ready = false;
    inRange = false;
    // Both hold the start time here. check() replaces each by the elapsed time once the band or
    // readiness is reached, and reportPerformance() prints that.
    readyTime = rangeTime = OSUtil::GetTime();
    minDrift = maxDrift = 0;
}

void FennoTempMonitor::reportPerformance() const
{
    TRACE_STREAM(performanceTrace, 1,
                 "FennoPerformance, " << SIDE_NAMES[side] << ": " << startTemperature << " -> " << setpoint << "deg (+/-"
                                      << readyDelta << "), range time = " << rangeTime << "s, ready time = " << readyTime
                                      << "s, drift = " << minDrift << "/" << maxDrift << "deg/min");
}

void FennoTempMonitor::check(const FennoTempSig& sample, bool newSetpoint)
{
    if (!active)
        return;
    const char* name = SIDE_NAMES[side];
    const double t = side == 0 ? sample.left : sample.right;
    const double drift = side == 0 ? sample.leftDrift : sample.rightDrift;
    if (drift > maxDrift)
        maxDrift = drift;
    if (drift < minDrift)
        minDrift = drift;
    // Positive when the side is too cold. Exactly at a new setpoint counts as cooling down.
    const double d = setpoint - t;

    if (newSetpoint)
    {
        restart();
        const bool heating = d > 0;
        TRACE_STREAM(fennoPeltierTrace, 1,
                     "FennoPeltier, " << name << (heating ? " heat up from " : " cool down from ") << t << " to "
                                      << setpoint << "deg");
        log(heating ? "heat up" : "cool down", t, setpoint);
        if (heating)
            trigger(558, 563);
        else
            trigger(559, 564);
        // A new setpoint needs its own equilibration. restart() leaves this flag alone, so a
        // return to the band after ready was sent needs no second one.
        readySent = false;
        startTemperature = t;
        return;
    }

    // A band narrower than 0.5 K takes every temperature as in it.
    if (readyDelta < SMALLEST_BAND || readyDelta >= std::fabs(d))
    {
        outCount = 0;
        const int64_t now = OSUtil::GetTime();
        if (!inRange)
        {
            rangeTime = now - rangeTime;
            inRange = true;
            TRACE_STREAM(fennoPeltierTrace, 1,
                         "FennoPeltier, " << name << " temp in range, temp = " << t << ", delta = " << readyDelta << "K");
            log("in range", t, readyDelta);
        }
        if (ready)
        {
            // Counts in-band samples rather than clock time; samples outside the band pause it.
            if (equilibrationLeft > 0 && --equilibrationLeft == 0)
            {
                TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, " << name << " equilibration done");
                log("equi done");
                sendReady();
            }
            return;
        }
        double margin = READY_MARGIN_S;
        // Seconds until the present drift, in degrees per minute, carries the temperature out of
        // the band: setpoint 60, band 1 and 59.5 rising at 0.5 give 1.5 * 60 / 0.5 = 180.
        if (readyDelta >= SMALLEST_BAND && drift != 0)
            margin = std::fabs((drift > 0 ? setpoint + readyDelta - t : t - (setpoint - readyDelta)) * 60 / drift);
        if (readyDelta < SMALLEST_BAND || drift == 0 || margin >= READY_MARGIN_S)
        {
            readyTime = now - readyTime;
            ready = true;
            TRACE_STREAM(fennoPeltierTrace, 1,
                         "FennoPeltier, " << name << " temp ready, temp = " << t << "deg, margin = " << margin << "s");
            log("temp ready", t, margin);
            reportPerformance();
            if (equilibrationTime == 0 || readySent)
                sendReady();
            else
            {
                TRACE_STREAM(fennoPeltierTrace, 1,
                             "FennoPeltier, " << name << " equilibration start, " << equilibrationTime << "s");
                log("equi start", equilibrationTime);
                trigger(567, 568);
                equilibrationLeft = equilibrationTime;
            }
        }
        return;
    }

    // Counts consecutive samples outside the band, since an in-band one zeroes the count; a single
    // stray sample between good ones does not add up.
    if (ready && ++outCount == OUT_SAMPLES)
    {
        const bool low = d > 0;
        TRACE_STREAM(fennoPeltierTrace, 1, "FennoPeltier, " << name << (low ? " temp too low" : " temp too high"));
        log(low ? "temp too low" : "temp too high", t, readyDelta);
        if (low)
            trigger(560, 565);
        else
            trigger(561, 566);
        restart();
    }
}
