/*
 * Carries out the work of a static line: pulling and releasing it, sending its triggers and syncs,
 * repeating its bus reports and running its three timers. Incoming signals are turned into reasons
 * for the QTNLineState member, which decides and calls back into drive, canTransmission,
 * startLineCheck, sendTrigger and sendSync. The signal handlers take ownership of their signal and
 * let SignalHandle release it on every way out. configure must run before signals are handled,
 * since the mask, code and event numbers come from it.
 */
#include "QTNLine.h"

#include "AnaChannelSignal.h"
#include "EventController.h"
#include "EventSignal.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "QTNDriver.h"
#include "QTNSignals.h"
#include "SignalHandle.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"
#include "Trace.h"

#include <iomanip>

namespace
{
TraceScope& lineScope = QTNLine::traceScope();
}  // namespace

// The scope is built on first use, because two files fetch it during static initialisation and
// their order is not fixed.
TraceScope& QTNLine::traceScope()
{
    static TraceScope scope("QTNLine");
    return scope;
}

QTNLine::QTNLine(const char* name, int32_t pin) : QTNPin(name, pin), state(*this, pin) {}

QTNLine::~QTNLine()
{
    kill(repeatTimer);
    kill(receiveTimer);
    kill(checkTimer);
}

// A trigger of 0 means that none is sent at that level. The event numbers must match those routed
// to this pin by QTNProcess's pin table, or the event arrives and changes nothing.
void QTNLine::configure(uint16_t mask, int32_t code, int32_t low, int32_t high, int32_t onEvent, int32_t offEvent,
                        int32_t forceOnEvent, int32_t forceOffEvent, DiagBuffer* buffer)
{
    lineMask = mask;
    lineCode = code;
    lowTrigger = low;
    highTrigger = high;
    internalOn = onEvent;
    internalOff = offEvent;
    forceOn = forceOnEvent;
    forceOff = forceOffEvent;
    state.setBuffer(buffer);
}

// If reports were being received, a running receive timer is left alone; unless a new report comes
// first, its expiry withdraws the bus reason from the state. A repeat timer that goes on running
// sends nothing while the flag is set, so reports resume when it is cleared.
void QTNLine::setSkipCan(bool flag)
{
    skipCan = flag;
    TRACE_STREAM(lineScope, 2, blockText(" sets SkipCan to ") << flag);
    if (canReceived)
    {
        canTransmission(false);
        canReceived = false;
    }
}

void QTNLine::setSyncs(int32_t low, int32_t high)
{
    lowSync = low;
    highSync = high;
    TRACE_STREAM(lineScope, 2, blockText(" sets LowSync ") << low << " and HighSync " << high);
}

void QTNLine::sendSync(bool high) const
{
    const int32_t sync = high ? highSync : lowSync;
    if (sync == 0)
        return;
    TRACE_STREAM(lineScope, 2,
                 blockText(high ? " sends HighSync #" : " sends LowSync #") << sync << " of pin " << getPin());
    (new SyncSignal(true, sync, 0))->Send(0);
}

// The line is active low, so pulling clears its bit. For mask 0x02 the inverted mask is 0xFFFD,
// which keeps the other lines; the cast is needed because ~ works on int.
void QTNLine::drive(bool pull) const
{
    TRACE_STREAM(lineScope, 2, blockText(pull ? " pulls pin " : " releases pin "));
    if (pull)
        QTNDriver::clearLineBits(QTNDriver::LINE_OUTPUT, static_cast<uint16_t>(~lineMask));
    else
        QTNDriver::setLineBits(QTNDriver::LINE_OUTPUT, lineMask);
}

void QTNLine::sendTrigger(bool high) const
{
    const int32_t trigger = high ? highTrigger : lowTrigger;
    if (trigger == 0)
        return;
    TRACE_STREAM(lineScope, 2, blockText(high ? " sends high trigger of pin " : " sends low trigger of pin "));
    EventController::sendTrigger(trigger);
}

// The cookie holds the pin above the kind: pin 7 gives 0x0700 + kind. QTNProcess::sigHandler reads
// the pin from bits 8 to 15 and onTimer the kind from the low byte, so a kind must stay below 256.
IntervalTimer* QTNLine::startTimer(TimerKind kind, uint32_t ms, int32_t repetition) const
{
    return OSUtil::SetTimer(ms, static_cast<uint32_t>(getPin()) * 256 + kind, repetition, nullptr);
}

// Takes the pointer by reference to reset it. An expiry already waiting in the queue then no
// longer matches in onTimer and is ignored.
void QTNLine::kill(IntervalTimer*& timer)
{
    if (timer != nullptr)
        OSUtil::KillTimer(timer);
    timer = nullptr;
}

// May be called repeatedly with the same value: a second start does not send an extra report or
// create a second timer. The first report goes out at once, the others at the timer's pace.
void QTNLine::canTransmission(bool on)
{
    if (on)
    {
        if (canTransmitting)
        {
            TRACE_STREAM(lineScope, 3, blockText(" restarts can transmission on pin "));
            return;
        }
        if (skipCan)
        {
            TRACE_STREAM(lineScope, 2, blockText(" can skipped "));
            return;
        }
        canTransmitting = true;
        sendCan(lineCode);
        repeatTimer = startTimer(TIMER_CAN_REPEAT, CAN_REPEAT_MS, -1);
        TRACE_STREAM(lineScope, 2, blockText(" starts can transmission on pin "));
        return;
    }
    if (!canTransmitting)
    {
        TRACE_STREAM(lineScope, 3, blockText(" restops can transmission on pin "));
        return;
    }
    canTransmitting = false;
    kill(repeatTimer);
    TRACE_STREAM(lineScope, 2, blockText(" stops can transmission on pin "));
}

void QTNLine::startLineCheck()
{
    // A new release starts the waiting time afresh, so the check belongs to the latest release.
    kill(checkTimer);
    checkTimer = startTimer(TIMER_LINE_CHECK, LINE_CHECK_MS, 1);
    TRACE_STREAM(lineScope, 2, blockText(" starts timeout on pin "));
}

// Phase 4 stops the timers, and canTransmitting is cleared with them so that it agrees with the
// missing repeat timer.
void QTNLine::deinitPhase(int32_t phase)
{
    if (phase == 4)
    {
        kill(repeatTimer);
        kill(receiveTimer);
        kill(checkTimer);
        canTransmitting = false;
    }
    else if (phase == 5)
        state.setBuffer(nullptr);  // the process frees the block's buffer now; later changes are not logged
}

void QTNLine::onTimer(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> held(signal);
    switch (held->getCookie() & 0xFF)
    {
    case TIMER_CAN_REPEAT:
        // Compares the expiry with the current timer, as one from a killed or replaced timer may
        // still be in the queue.
        if (held->getTimer() != repeatTimer)
            return;
        if (!skipCan)
        {
            TRACE_STREAM(lineScope, 3, blockText(" retransmits CAN on pin "));
            sendCan(lineCode);
        }
        return;
    case TIMER_CAN_RECEIVE:
        if (held->getTimer() != receiveTimer)
            return;
        TRACE_STREAM(lineScope, 2, blockText(" receives CAN timeout on pin "));
        // The timer ran once and is over, so its pointer is just forgotten, not killed.
        receiveTimer = nullptr;
        canReceived = false;
        state.setCanReceivedReason(false);
        return;
    case TIMER_LINE_CHECK:
    {
        if (held->getTimer() != checkTimer)
            return;
        checkTimer = nullptr;
        // Preset to all lines high, so that a missing driver reads as a released line.
        uint16_t word = QTNDriver::ALL_LINES;
        QTNDriver::readWord(QTNDriver::LINE_INPUT, word);
        TRACE_STREAM(lineScope, 2,
                     blockText(" receives timeout check on pin ") << ", word: " << std::hex << word << std::dec);
        // The line was released here but is still low, so something else holds it. No change of
        // level would announce that, so it is reported to the state as a hardware low.
        if ((word & lineMask) == 0)
            state.setHardwareReason(true);
        return;
    }
    default:
        return;
    }
}

void QTNLine::onSkipCan(QTNSkipCanSignal* signal)
{
    SignalHandle<QTNSkipCanSignal> held(signal);
    setSkipCan(held->getFlag());
}

// The first report sets the bus reason; later ones just restart the timer. The reason thus lasts
// until no report has come for CAN_RECEIVE_MS.
void QTNLine::onCan(QTNCanSignal* signal)
{
    SignalHandle<QTNCanSignal> held(signal);
    if (skipCan)
        return;
    if (!canReceived)
    {
        TRACE_STREAM(lineScope, 2, blockText(" receives 1st CAN signal on pin "));
        canReceived = true;
        state.setCanReceivedReason(true);
    }
    else
        TRACE_STREAM(lineScope, 3, blockText(" receives successive CAN signal on pin "));
    kill(receiveTimer);
    receiveTimer = startTimer(TIMER_CAN_RECEIVE, CAN_RECEIVE_MS, 1);
}

void QTNLine::onInstruction(QTNInstructionSignal* signal)
{
    SignalHandle<QTNInstructionSignal> held(signal);
    TRACE_STREAM(lineScope, 2, "Block " << OSUtil::GetCurrentBlock() << " receives instruction " << held->getLevel()
                                        << " on pin " << getPin());
    state.setInstructionReason(held->getLevel());
}

void QTNLine::onHardware(QTNHardwareSignal* signal)
{
    SignalHandle<QTNHardwareSignal> held(signal);
    TRACE_STREAM(lineScope, 2, "Block " << OSUtil::GetCurrentBlock() << " receives hardware " << held->getLevel()
                                        << " on pin " << getPin());
    // Level 0 is a pulled line, so it becomes true, the "low" argument of the state.
    state.setHardwareReason(held->getLevel() == 0);
}

void QTNLine::onEvent(EventSignal* signal)
{
    SignalHandle<EventSignal> held(signal);
    const int32_t number = held->getEventId();
    TRACE_STREAM(lineScope, 2,
                 "Block " << OSUtil::GetCurrentBlock() << " receives event " << number << " on pin " << getPin());
    // The ready line, for example, is configured with 31 and 32 as forces and 30 and 29 as
    // internal on and off. A number that matches none is released without effect.
    if (number == forceOn)
        state.setForce(true);
    else if (number == forceOff)
        state.setForce(false);
    else if (number == internalOn)
        state.setInternalReason(true);
    else if (number == internalOff)
        state.setInternalReason(false);
}
