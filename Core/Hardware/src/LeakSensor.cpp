/*
 * Gives leak sensors their common start-up and harmless defaults for the rest. An init signal is
 * routed by its phase to one hook each, and all the hooks are empty here, so a derived sensor
 * overrides just those it needs.
 */
#include "LeakSensor.h"

#include "InitSignal.h"
#include "TotabSignal.h"

namespace
{
constexpr int32_t REPLY_NOT_HANDLED = 503;
}  // namespace

LeakSensor::LeakSensor() = default;

LeakSensor::~LeakSensor() = default;

void LeakSensor::initHandler(InitSignal& signal)
{
    switch (signal.getPhase())
    {
    case 1:
        rawDataTimerPid = signal.getPid("RawDataTimerProcess");
        rawDataManagerPid = signal.getPid("RawDataManagerProcess");
        parserPid = signal.getPid("Parser");
        eventControllerPid = signal.getPid("EventController");
        initPhase1(signal);
        break;
    case 2:
        initPhase2(signal);
        break;
    case 3:
        initPhase3(signal);
        break;
    case 4:
        initPhase4(signal);
        break;
    case 5:
        initPhase5(signal);
        break;
    case 6:
        initPhase6(signal);
        // Set after the hook, so a sensor counts as started only when its last phase is done; the
        // process polls no sensor before that.
        started = true;
        break;
    default:
        break;
    }
}

void LeakSensor::deInitHandler(DeInitSignal&) {}

void LeakSensor::handleTotabSignal(TotabSignal* signal)
{
    // The answer for a command no derived sensor takes: no acknowledge, and code 503.
    signal->setReplyCode(REPLY_NOT_HANDLED);
    signal->setAck(0);
}

void LeakSensor::handleEvent(EventSignal&) {}

void LeakSensor::initPhase1(InitSignal&) {}

void LeakSensor::initPhase2(InitSignal&) {}

void LeakSensor::initPhase3(InitSignal&) {}

void LeakSensor::initPhase4(InitSignal&) {}

void LeakSensor::initPhase5(InitSignal&) {}

void LeakSensor::initPhase6(InitSignal&) {}
