/*
 * Drives one pulse line and announces its pulses. Requests from CAN, from events and from
 * instructions meet in pullHardware, which writes the length to the pulse register. The hardware
 * signal later shows the begin (level 0) and the end of the pulse. The flags pulled and inPulse
 * tie both paths together, so that a pulse is announced once, whether this module or another party
 * began it.
 */
#include "QTNPulse.h"

#include "AnaChannelSignal.h"
#include "Assertion.h"
#include "DiagBuffer.h"
#include "DiagCycleTime.h"
#include "EventController.h"
#include "EventSignal.h"
#include "OSUtilClock.h"
#include "QTNDriver.h"
#include "QTNSignals.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "Trace.h"

namespace
{
TraceScope pulseScope("QTNPulse");

const char* sourceText(QTNPulse::Source source)
{
    switch (source)
    {
    case QTNPulse::SOURCE_CAN:
        return " source: CAN";
    case QTNPulse::SOURCE_EVENT:
        return " source: event";
    default:
        return " source: instruction";
    }
}
}  // namespace

QTNPulse::QTNPulse(const char* name, int32_t pin) : QTNPin(name, pin), cycleTime(std::make_unique<DiagCycleTime>())
{
}

QTNPulse::~QTNPulse() = default;

void QTNPulse::configure(uint32_t newRegister, int32_t newCode, int32_t newTrigger, DiagBuffer* newBuffer)
{
    pulseRegister = newRegister;
    lineCode = newCode;
    trigger = newTrigger;
    buffer = newBuffer;
}

void QTNPulse::deinitPhase(int32_t phase)
{
    // The buffer is not deleted here, just forgotten; onHardware checks for null and makes no
    // entries from then on.
    if (phase == 5)
        buffer = nullptr;
}

void QTNPulse::onTimer(TimeOverSignal* signal)
{
    SignalHandle<TimeOverSignal> held(signal);
    // The end of a pulse comes from the hardware signal and not from a timer, so an expiry
    // arriving here is a program error.
    PANIC("QTNPulse::sigHandler(TimeOverSignal* pSig)");
}

void QTNPulse::onSkipCan(QTNSkipCanSignal* signal)
{
    SignalHandle<QTNSkipCanSignal> held(signal);
    skipCan = held->getFlag();
    TRACE_STREAM(pulseScope, 2, blockText(" sets SkipCan to ") << skipCan);
}

void QTNPulse::onCan(QTNCanSignal* signal)
{
    SignalHandle<QTNCanSignal> held(signal);
    if (skipCan)
        return;
    // Must be set before the pull, because pullHardware reads it to hold back the report. A
    // refused length resets it, otherwise the next pulse begun here would go unreported.
    fromCan = true;
    if (!pullHardware(pulseLength(), SOURCE_CAN))
        fromCan = false;
}

void QTNPulse::onInstruction(QTNInstructionSignal* signal)
{
    SignalHandle<QTNInstructionSignal> held(signal);
    (void)pullHardware(held->getLength(), SOURCE_INSTRUCTION);  // the command checked the length first
}

void QTNPulse::onEvent(EventSignal* signal)
{
    SignalHandle<EventSignal> held(signal);
    (void)pullHardware(pulseLength(), SOURCE_EVENT);  // a length that starts nothing leaves the pin as it was
}

void QTNPulse::announce(bool report)
{
    // Trigger number 0 means that the pin has no trigger.
    if (trigger != 0)
        EventController::sendTrigger(trigger);
    if (!report)
        return;
    // With skipCan set, the remote start takes the place of the CAN report.
    if (skipCan)
        sendRemoteStart();
    else
        sendCan(lineCode);
}

bool QTNPulse::pullHardware(uint16_t length, Source source)
{
    TRACE_STREAM(pulseScope, 2, blockText(" calls pullHardware(...) on pin ") << sourceText(source));
    // A length the driver starts no pulse with would leave pulled set with no end of pulse to clear it.
    if (!QTNDriver::pulseStartsCurrent(length))
        return false;
    // A pull during a running pulse still writes the register; it just makes no second
    // announcement.
    QTNDriver::writePulse(pulseRegister, length);
    if (!pulled && !inPulse)
    {
        // A pulse asked for over CAN raises the trigger but is not reported back to the bus.
        announce(!fromCan);
        pullSource = source;
        TRACE_STREAM(pulseScope, 2, blockText(" pullHardware(...) on pin ") << " sends trigger");
    }
    else
        TRACE_STREAM(pulseScope, 2,
                     blockText(" pullHardware(...) on pin ") << " doesn't send trigger / CAN, mHardwarePulled: "
                                                             << pulled << ", mHardwareActive: " << inPulse);
    // Stays set until onHardware sees the line high again.
    pulled = true;
    return true;
}

void QTNPulse::onHardware(QTNHardwareSignal* signal)
{
    SignalHandle<QTNHardwareSignal> held(signal);
    const auto ticks = static_cast<int32_t>(OSUtil::GetMsTicks());
    if (held->getLevel() == 0)
    {
        inPulse = true;
        // Low without a pull means that another party began the pulse, so it is announced here.
        // With inPulse set, a pull before its end stays silent.
        if (!pulled)
        {
            announce(true);
            TRACE_STREAM(pulseScope, 2, blockText(" sees begin of pulse on pin ") << " and sends trigger / CAN");
        }
        else
            TRACE_STREAM(pulseScope, 2, blockText(" sees begin of pulse on pin "));
        cycleTime->enter("pulse begin", getPin());
        if (buffer != nullptr)
            buffer->enter("%d, %d, %d, %d", getPin(), static_cast<int>(pullSource), 0, ticks);
        // Cleared after the entry, so that a later pulse of another party is not logged with this
        // source.
        pullSource = SOURCE_NONE;
        return;
    }
    // The end clears all three flags together; the next pulse then starts fresh and is announced
    // and reported again.
    inPulse = false;
    pulled = false;
    fromCan = false;
    if (buffer != nullptr)
        buffer->enter("%d, %d, %d, %d", getPin(), static_cast<int>(SOURCE_NONE), 1, ticks);
    cycleTime->enter("pulse end", getPin());
    TRACE_STREAM(pulseScope, 2, blockText(" sees end of pulse on pin "));
}
