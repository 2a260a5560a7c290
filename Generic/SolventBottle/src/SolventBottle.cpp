/*
 * Collects drawn volume into whole counter units and turns the counter's reports into event
 * triggers. addVolume and setActive only post a signal; the SolventProcess hands the work back to
 * takeVolume and takeActive on its own thread. A change of state judges no level itself: it sets
 * the watchers and asks the counter for a report, and the triggers go out when that report arrives
 * in update. The counter exists only from setup on, so nothing is counted or reported before it.
 */
#include "SolventBottle.h"

#include "DiagCounter.h"
#include "EventController.h"
#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "SolventBottleSignal.h"
#include "SolventProcess.h"
#include "StateChangeAction.h"

namespace
{
constexpr int32_t HISTORY_DEPTH = 10;

void registerRule(int32_t eventController, int32_t trigger, StateChangeAction* action)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addAction(action);
    OSUtil::Send(new RBERegistrationSignal(entry), eventController);
}
}  // namespace

// The watchers take their on trigger first, so a and b go in swapped: with a = 602 and b = 601,
// reaching the capacity sends 601 and falling below it sends 602.
SolventBottle::SolventBottle(const std::string& name, int32_t a, int32_t b, int32_t c, int32_t d,
                             int32_t counterNumber, double unit, int32_t counterStorage)
    : name(name),
      unit(unit),
      counterStorage(counterStorage),
      lowWatcher(c, d),
      emptyWatcher(b, a),
      triggerC(c),
      triggerD(d),
      triggerA(a),
      triggerB(b),
      counterNumber(counterNumber)
{
    key = SolventProcess::enter(this, processPid);
}

SolventBottle::~SolventBottle()
{
    detach();
}

// Works once: keys start at 1, so 0 marks a bottle already taken out, and the base destructor's
// call does nothing after a subclass's.
void SolventBottle::detach()
{
    if (key == 0)
        return;
    // The process finds the bottle by its key, so the key is cleared only afterwards.
    SolventProcess::remove(this);
    key = 0;
}

std::string SolventBottle::toString() const
{
    return "SolventBottle : '" + name + "'";
}

void SolventBottle::setConditions(int32_t empty, int32_t low)
{
    emptyCondition = empty;
    lowCondition = low;
    registerRules = true;
}

void SolventBottle::setNotReady(uint8_t index, int32_t extra)
{
    notReadyIndex = index;
    notReadyExtra = extra;
    registerNotReady = true;
}

void SolventBottle::setEmptyError(int32_t number, int32_t parameter)
{
    emptyWatcher.setError(number, parameter);
}

void SolventBottle::setErrorDefinition(uint8_t index, int32_t event, int32_t replyCode)
{
    errorIndex = index;
    errorEvent = event;
    errorReplyCode = replyCode;
    registerError = true;
}

void SolventBottle::addVolume(double volume)
{
    OSUtil::Send(new SolventBottleSignal(key, SolventBottleSignal::KIND_VOLUME, volume), processPid);
}

void SolventBottle::setActive(bool on)
{
    OSUtil::Send(new SolventBottleSignal(key, SolventBottleSignal::KIND_ACTIVE, on ? 1.0 : 0.0), processPid);
}

void SolventBottle::takeVolume(double volume)
{
    fraction += volume;
    if (fraction < unit)
        return;
    const auto units = static_cast<int32_t>(fraction / unit);
    fraction -= units * unit;
    if (counter != nullptr)
        counter->add(units);
}

void SolventBottle::takeActive(bool on)
{
    if (on == active)
        return;
    active = on;
    enableWatchers();
    reevaluate();
}

// While the bottle is inactive only the flag is kept; takeActive applies it on the bottle's
// return.
void SolventBottle::setEmptyEnabled(bool on)
{
    emptyEnabled = on;
    if (!active)
        return;
    enableWatchers();
    reevaluate();
}

void SolventBottle::setLowEnabled(bool on, int32_t residual)
{
    residualVolume = residual;
    lowEnabled = on;
    if (!active)
        return;
    enableWatchers();
    reevaluate();
}

void SolventBottle::enableWatchers()
{
    emptyWatcher.setEnabled(active && emptyEnabled);
    lowWatcher.setEnabled(active && lowEnabled);
}

// The counter reports anew, and the levels are judged on its numbers.
void SolventBottle::reevaluate()
{
    if (counter != nullptr)
        counter->add(0);
}

void SolventBottle::setup(uint8_t bottleKey, int32_t eventController)
{
    enableWatchers();
    // The key goes along as the cookie by which sigHandler finds the bottle for a report.
    counter = std::make_unique<DiagCounter>(name, counterStorage, HISTORY_DEPTH, counterNumber, bottleKey,
                                            std::string(), std::string(), 1);
    counter->add(0);
    if (registerRules)
    {
        registerRule(eventController, triggerC, new SetCondition(lowCondition));
        registerRule(eventController, triggerD, new ClearCondition(lowCondition));
        registerRule(eventController, triggerB, new SetCondition(emptyCondition));
        registerRule(eventController, triggerA, new ClearCondition(emptyCondition));
    }
    if (registerNotReady)
        GenericUtils::RegisterNotReadyCondition(name + " not ready", static_cast<uint32_t>(lowCondition), notReadyIndex,
                                                notReadyExtra);
    if (registerError)
        GenericUtils::RegisterPermanentErrorDefault(name + "Error", static_cast<uint32_t>(emptyCondition),
                                                    errorReplyCode, errorEvent);
}

void SolventBottle::update(int32_t, int32_t secondValue, int32_t limit)
{
    evaluateLevels(secondValue, limit);
}

void SolventBottle::evaluateLevels(int32_t counted, int32_t limit)
{
    lowWatcher.check(limit, residualVolume, counted);
    emptyWatcher.check(limit, 0, counted);
    countedVolume = counted;
}

// Sends a trigger only when the level changes, with the state kept in on. With a limit of 1000 and
// an offset of 100, a count of 899 sends nothing, 900 sends the on trigger and 950 nothing more; a
// new limit of 2000 moves the threshold to 1900 and sends the off trigger.
void SolventBottle::LevelWatcher::check(int32_t limit, int32_t offset, int32_t value)
{
    if (limit > 0 && enabled)
    {
        // Wide, so that a residual beyond the capacity cannot wrap.
        const int64_t threshold = static_cast<int64_t>(limit) - offset;
        if (value < threshold && on)
        {
            EventController::sendTrigger(offTrigger);
            on = false;
        }
        else if (value >= threshold && !on)
        {
            EventController::sendTrigger(onTrigger);
            if (errorNumber != 0)
                EventController::sendError(errorNumber, errorParameter);
            on = true;
        }
    }
    // A level that is switched off, or has lost its limit, is ended here, since the comparison
    // above no longer runs for it.
    if (on && (limit <= 0 || !enabled))
    {
        EventController::sendTrigger(offTrigger);
        on = false;
    }
}
