/*
 * Decides whether a line is pulled or released from three reasons (internal, instruction, received
 * bus report) and a force count that holds it released. Each setter stores its new value first and
 * then acts on the combination, so the line is let go when the last reason ends. The level read
 * from the hardware never drives the line; it leads to triggers, syncs and bus reports. lastReason
 * keeps the latest setter for the diagnostic entry.
 */
#include "QTNLineState.h"

#include "DiagBuffer.h"
#include "DiagCycleTime.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "QTNLine.h"
#include "Trace.h"

namespace
{
TraceScope& lineStateScope = QTNLine::traceScope();
}  // namespace

QTNLineState::QTNLineState(QTNLine& line, int32_t pin)
    : line(line), pin(pin), cycleTime(std::make_unique<DiagCycleTime>())
{
}

QTNLineState::~QTNLineState() = default;

void QTNLineState::traceCall(const char* setter, int32_t argument) const
{
    TRACE_STREAM(lineStateScope, 2,
                 "Block " << OSUtil::GetCurrentBlock() << " calls " << setter << "(" << argument << ") on pin " << pin);
    TRACE_STREAM(lineStateScope, 2,
                 "mForce: " << force << ", mInternalReason: " << internal << ", mInstructionReason: " << instruction
                            << ", mCanReceivedReason: " << canReceived << ", mHardwareReason: " << hardware);
}

// The check follows the release because another participant may still hold the line low, which
// QTNLine finds out when the timer expires.
void QTNLineState::releaseAndCheck()
{
    line.drive(false);
    line.startLineCheck();
}

void QTNLineState::setInternalReason(bool set)
{
    internal = set;
    if (set)
    {
        if (force == 0)
            line.drive(true);
        // Reported on the bus even while a force keeps the local line released.
        line.canTransmission(true);
    }
    else
    {
        if (!canReceived && !instruction)
            releaseAndCheck();
        else
            line.sendTrigger(false);
        // When no bus reason is set, the reports are not stopped here but by
        // setHardwareReason(false), once the line is really high.
        if (canReceived)
            line.canTransmission(false);
    }
    lastReason = REASON_INTERNAL;
    traceCall("setInternalReason", set);
}

// Starts no bus reports itself: they begin in setHardwareReason when the pulled line is read back
// low.
void QTNLineState::setInstructionReason(bool set)
{
    instruction = set;
    if (set)
    {
        if (force == 0)
            line.drive(true);
    }
    else if (!canReceived && !internal)
        releaseAndCheck();
    lastReason = REASON_INSTRUCTION;
    traceCall("setInstructionReason", set);
}

void QTNLineState::setCanReceivedReason(bool set)
{
    canReceived = set;
    if (set)
    {
        if (force == 0)
            line.drive(true);
        line.sendTrigger(false);
    }
    else
    {
        if (!instruction && !internal)
            releaseAndCheck();
        else
            line.canTransmission(true);
        if (internal)
            line.sendTrigger(true);
    }
    lastReason = REASON_CAN;
    traceCall("setCanReceivedReason", set);
}

// Forces are counted: after on, on, off the count is 1 and the line stays released. The setters go
// on recording reasons meanwhile, so the last off can pull the line again. An off without an on
// leaves the count at 0.
void QTNLineState::setForce(bool on)
{
    if (on)
    {
        ++force;
        line.drive(false);
    }
    else
    {
        if (force > 0)
            --force;
        if (force == 0 && (internal || instruction || canReceived))
            line.drive(true);
    }
    lastReason = REASON_FORCE;
    traceCall("setForce", on);
}

void QTNLineState::setHardwareReason(bool low)
{
    const auto ticks = static_cast<int32_t>(OSUtil::GetMsTicks());
    if (low)
    {
        cycleTime->enter("Line low", pin);
        hardware = true;
        // A low caused by the block's own internal reason alone raises no trigger or sync.
        if (!internal || canReceived)
        {
            line.sendTrigger(false);
            line.sendSync(false);
        }
        // A low that merely follows a received report is not reported back.
        if (internal || !canReceived)
            line.canTransmission(true);
    }
    else
    {
        cycleTime->enter("Line high", pin);
        hardware = false;
        line.sendTrigger(true);
        line.sendSync(true);
        line.canTransmission(false);
    }
    // Entered before lastReason is overwritten, so the entry shows the reason that came before
    // this change of level.
    if (buffer != nullptr)
        buffer->enter("%d, %d, %d, %d", pin, static_cast<int>(lastReason), low ? 0 : 1, ticks);
    lastReason = REASON_HARDWARE;
    traceCall("setHardwareReason", low);
}
