/*
 * Runs the seven remote line pins of a block on one thread. The constructor builds the pins from a
 * table, the start phases register the commands, configure the pins and create the driver, and
 * sigHandler then routes commands, events, line words, bus reports and timer expiries to the right
 * pin. Line words and bus reports are held back by a signal filter until phase 6, when the pins
 * are ready for them. The pins are owned by one list; the lookup maps hold plain pointers into it.
 */
#include "QTNProcess.h"

#include "AbortSignal.h"
#include "AnaChannelSignal.h"
#include "DiagBuffer.h"
#include "DiagKinds.h"
#include "DynamicCoreParts.h"
#include "EventSignal.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "DeInitSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "QTNDriver.h"
#include "QTNLine.h"
#include "QTNCommandTable.h"
#include "QTNPulse.h"
#include "QTNSignals.h"
#include "QTNWaits.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "WaitFProcess.h"

#include <atomic>

namespace
{
TraceScope qtnScope("QTNProcess");

constexpr int32_t EVENT_TYPE_VALUE = 86;  // 'V'
// These numbers must agree with the event list of "QTNReady" in the pin table and with the ready
// line's configure call.
constexpr int32_t EVENT_READY_INTERNAL_ON = 30;
constexpr int32_t EVENT_READY_FORCE_ON = 31;
constexpr int32_t EVENT_READY_FORCE_OFF = 32;
// The sync for a low peak line; the one for high is the next number, 43001.
constexpr int32_t PEAK_LOW_SYNC = 43000;

// The process that took the place first, or -1 while it is vacant. Changed by
// compare-and-exchange, so blocks starting or ending together cannot overwrite each other's entry.
std::atomic<int32_t> firstQtnPid{-1};


class QTNProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new QTNProcess(); }
};

// Defined before the registrar, which is given this object during static initialisation.
QTNProcessMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("QTNProcess", maker);
}  // namespace

// The seven pins in the order of their creation: line mask, the events routed to them (0 ends the
// list) and the line code of their bus reports (0: none).
struct QTNProcess::PinRow
{
    const char* name;
    // Chooses QTNPulse or QTNLine. The casts in the constructor and in configurePins rely on it,
    // so changing it in a row means changing them too.
    bool pulse;
    int32_t pin;
    uint16_t mask;
    int32_t events[4];
    int32_t code;
};

// The pin number is not the bit position: pin 7 has mask 0x01 and pin 5 has 0x40. Together the
// masks must cover the bits 0x01 to 0x40 once each, because handleLineWord calls the pin of every
// bit without testing for a missing one.
constexpr QTNProcess::PinRow PIN_TABLE[] = {
    {"QTNPrepare", true, 2, 0x08, {37}, 1},      {"QTNStart", true, 3, 0x20, {38}, 2},
    {"QTNStop", true, 8, 0x10, {39}, 7},         {"QTNStartRequest", true, 9, 0x04, {36}, 8},
    {"QTNReady", false, 7, 0x01, {29, 30, 31, 32}, 6}, {"QTNShutdown", false, 4, 0x02, {33, 35}, 3},
    {"QTNPeakDetected", false, 5, 0x40, {}, 0},
};

QTNProcess::QTNProcess() : AppProcess("QTNProcess", PRIORITY, STACK_SIZE, 1)
{
    for (const PinRow& row : PIN_TABLE)
    {
        std::unique_ptr<QTNPin> pin;
        if (row.pulse)
            pin = std::make_unique<QTNPulse>(row.name, row.pin);
        else
            pin = std::make_unique<QTNLine>(row.name, row.pin);
        addPin(std::move(pin), row);
    }
    // The casts hold because the rows of pins 7, 4 and 5 are static lines, not pulses.
    ready = static_cast<QTNLine*>(pinsByNumber[7]);
    shutdown = static_cast<QTNLine*>(pinsByNumber[4]);
    peakDetected = static_cast<QTNLine*>(pinsByNumber[5]);
    // Line words and bus reports wait until every pin is configured.
    setSignalFilter(-2, {static_cast<int>(QTNCanSignal::classId()), static_cast<int>(QTNInterruptSignal::classId())});
}

QTNProcess::~QTNProcess()
{
    // The process ends before its pins and driver go: its handlers use them.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // false only for the caller itself
    // A later start's first block takes the place; forces are no longer sent to this one.
    int32_t own = GetPid();
    firstQtnPid.compare_exchange_strong(own, -1);
    // The driver exists from start phase 4 on. Without this test a process that ended earlier
    // would panic with "Block not found".
    if (driverCreated)
        QTNDriver::destroyForBlock();
    // The maps go before the list that owns the pins, so that no map is left with pointers to
    // deleted ones.
    pinsByMask.clear();
    pinsByEvent.clear();
    pinsByCode.clear();
    pinsByNumber.clear();
    pins.clear();
}

int32_t QTNProcess::firstPid()
{
    return firstQtnPid;
}

// Gives null for a number that no row lists. The zeros that fill up the lists are skipped, so
// event 0 belongs to no line.
const char* QTNProcess::lineForEvent(int32_t number)
{
    for (const PinRow& row : PIN_TABLE)
    {
        for (int32_t event : row.events)
        {
            if (event != 0 && event == number)
                return row.name;
        }
    }
    return nullptr;
}

void QTNProcess::addPin(std::unique_ptr<QTNPin> pin, const PinRow& row)
{
    // Taken before the pin is moved into the list, after which the unique_ptr is empty.
    QTNPin* raw = pin.get();
    pinsByNumber[row.pin] = raw;
    pinsByMask[row.mask] = raw;
    for (int32_t event : row.events)
    {
        if (event != 0)
            pinsByEvent[event] = raw;
    }
    if (row.code != 0)
        pinsByCode[row.code] = raw;
    pins.push_back(std::move(pin));
}

// Uses find, not the index operator, so that an unknown number from a timer cookie gives null and
// adds no empty entry.
QTNPin* QTNProcess::pinByNumber(int32_t pin) const
{
    auto found = pinsByNumber.find(pin);
    return found == pinsByNumber.end() ? nullptr : found->second;
}

// Runs after phase 2 has made the diagnostic buffer, which is handed to the pins as a plain
// pointer, and before the driver can report a line.
void QTNProcess::configurePins()
{
    DiagBuffer* remo = buffer.get();
    static_cast<QTNPulse*>(pinsByNumber[2])->configure(QTNDriver::PULSE_PREPARE, 1, 76, remo);
    static_cast<QTNPulse*>(pinsByNumber[3])->configure(QTNDriver::PULSE_START, 2, 77, remo);
    static_cast<QTNPulse*>(pinsByNumber[8])->configure(QTNDriver::PULSE_STOP, 7, 78, remo);
    static_cast<QTNPulse*>(pinsByNumber[9])->configure(QTNDriver::PULSE_START_REQUEST, 8, 79, remo);
    // Mask, line code, low and high trigger, internal on and off, force on and off. The ready line
    // has no triggers and takes events 30, 29, 31 and 32; the shutdown line has triggers 80 and
    // 81, and no forces.
    ready->configure(0x01, 6, 0, 0, 30, 29, 31, 32, remo);
    shutdown->configure(0x02, 3, 80, 81, 33, 35, 0, 0, remo);
    peakDetected->configure(0x40, 0, 0, 0, 0, 0, 0, 0, remo);
    // This line has code 0 and no place on the bus; without the flag a low level would start
    // reports with that code.
    peakDetected->setSkipCan(true);
    peakDetected->setSyncs(PEAK_LOW_SYNC, PEAK_LOW_SYNC + 1);
}

void QTNProcess::createWaits(InitSignal& signal)
{
    // The waits take no part in the phased start.
    AppProcess::SetInitSignal(nullptr);
    for (int32_t index = 0; index < WAIT_COUNT; ++index)
        waits[index] = QTNWaits::create(index);
    AppProcess::SetInitSignal(&signal);
}

void QTNProcess::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
    {
        int32_t none = -1;
        // Succeeds only while the place is still -1, so later blocks leave the first pid alone.
        firstQtnPid.compare_exchange_strong(none, GetPid());
        createWaits(*signal);
        QTNCommandTable::registerAll(GetName().c_str());
        break;
    }
    case 2:
        QTNCommandTable::registerCommands();
        buffer = std::make_unique<DiagBuffer>("REMO", "%d, %d, %d, %d", DIAG_RAM, 50, DIAG_TS_SECONDS, 4);
        buffer->setHeader("time, pin, reason, highLow, ticks");
        break;
    case 4:
        configurePins();
        // Comes after configurePins, since a started driver may report lines, and runs on this
        // process's thread, which becomes the receiver of those reports.
        QTNDriver::createForBlock();
        driverCreated = true;
        break;
    case 5:
        // Sets the ready line's internal reason, which pulls it low through the driver made in
        // phase 4. The handler is called directly, so the line is driven before this phase ends;
        // it also releases the signal.
        ready->onEvent(new EventSignal(EVENT_TYPE_VALUE, EVENT_READY_INTERNAL_ON, 0, -1, false));
        break;
    case 6:
        // Lifts the filter set in the constructor, so the line words and bus reports are handled
        // from here on.
        setSignalFilter(0, {});
        break;
    default:
        break;
    }
    // The pins see each phase after the process's own step and before the signal goes to the base
    // class.
    for (const auto& pin : pins)
        pin->initPhase(*signal);
    AppProcess::DefaultInitHandler(signal);
}

void QTNProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    // The pins let go of the diagnostic buffer in phase 5 before it goes: line words from the bus still come
    // while the block ends.
    for (const auto& pin : pins)
        pin->deinitPhase(signal->getPhase());
    if (signal->getPhase() == 5)
    {
        // The pins dropped their pointers to the buffer in the loop above, so nothing logs into it
        // after this.
        buffer.reset();
        QTNCommandTable::unregisterPulseLength(GetName().c_str());
    }
    else if (signal->getPhase() == 6)
    {
        for (auto& wait : waits)
            wait.reset();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void QTNProcess::DefaultAbortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
    {
        // Set before the waits are cancelled, so it already holds while they end.
        aborting = true;
        for (int32_t index : QTNWaits::ABORT_ORDER)
        {
            // An entry is empty before start phase 1 and after end phase 6, and an abort may come
            // at such a time.
            if (waits[index] != nullptr)
                waits[index]->cancel();
        }
    }
    else if (signalCast<AbortEnd>(signal) != nullptr)
        aborting = false;
    AppProcess::DefaultAbortHandler(signal);
}

// Each branch hands the signal over to a handler or releases it itself, so it must not be used
// after the chain.
void QTNProcess::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* event = signalCast<EventSignal>(signal))
        routeEvent(event);
    else if (auto* word = signalCast<QTNInterruptSignal>(signal))
        handleLineWord(word);
    else if (auto* report = signalCast<QTNCanSignal>(signal))
        routeByCode(report->getKind(), report, &QTNPin::onCan);
    else if (auto* skip = signalCast<QTNSkipCanSignal>(signal))
        routeByCode(skip->getCode(), skip, &QTNPin::onSkipCan);
    else if (auto* info = signalCast<GPInfoSignal>(signal))
    {
        // Released first, because dumpAndPanic ends in a panic. Any GPInfoSignal sent to this
        // process has this effect, whatever it carries.
        info->free();
        QTNDriver::dumpAndPanic();
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        // The reverse of QTNLine::startTimer: a cookie of 0x0702 belongs to pin 7, which reads the
        // kind 2 itself. An expiry for an unknown pin is released.
        QTNPin* pin = pinByNumber(static_cast<int32_t>((expiry->getCookie() >> 8) & 0xFF));
        if (pin != nullptr)
            pin->onTimer(expiry);
        else
            expiry->free();
    }
    else
        handleSystemSignal(signal);
}

// The member pointer picks the handler, so bus reports and skip switches share one lookup. The
// handler takes over the signal; with a code that no pin has, such as 0, it is released here.
template <typename Signal>
void QTNProcess::routeByCode(int32_t code, Signal* signal, void (QTNPin::*handler)(Signal*))
{
    auto found = pinsByCode.find(code);
    if (found != pinsByCode.end())
        (found->second->*handler)(signal);
    else
        signal->free();
}

// Tells the pins whose bit changed. With 0x7F before and 0x7D now, the difference is 0x02, so the
// shutdown line alone gets level 0. The first word goes to all seven pins, changed or not, so that
// they learn their starting level.
void QTNProcess::handleLineWord(QTNInterruptSignal* signal)
{
    SignalHandle<QTNInterruptSignal> held(signal);
    // Bits above the seven lines are cut off, so they never count as a change.
    const auto word = static_cast<uint16_t>(held->getWord() & QTNDriver::ALL_LINES);
    const auto changed = static_cast<uint16_t>(word ^ previousWord);
    TRACE_STREAM(qtnScope, 4,
                 "QTNProcess::sigHandler(): previousQTNWord " << previousWord << " actualQTNWord " << word
                                                               << " changed " << changed);
    previousWord = word;
    for (uint16_t mask = 0x01; mask <= 0x40; mask = static_cast<uint16_t>(mask << 1))
    {
        if ((changed & mask) == 0 && !firstReport)
            continue;
        const int32_t level = (word & mask) != 0 ? 1 : 0;
        TRACE_STREAM(qtnScope, 4, "QTNProcess::sigHandler(): send QTNHardwareSignal( " << mask << " , " << level << " )");
        pinsByMask[mask]->onHardware(new QTNHardwareSignal(mask, level));
    }
    firstReport = false;
}

void QTNProcess::routeEvent(EventSignal* signal)
{
    const int32_t number = signal->getEventId();
    if (const char* line = lineForEvent(number))
        TRACE_STREAM(qtnScope, 1, "QTNProcess: event " << number << " for " << line);
    // Read once, so that the tests and the send below use the same pid even if the first block
    // ends meanwhile.
    const int32_t first = firstQtnPid;
    // A force of the ready line in a simulated block applies to the first block's ready line as well.
    if ((number == EVENT_READY_FORCE_ON || number == EVENT_READY_FORCE_OFF) && !QTNDriver::isHardwareCurrent() &&
        first >= 0 && first != GetPid())
        OSUtil::Send(new EventSignal(EVENT_TYPE_VALUE, number, 0, -1, false), first);
    // The local pin gets the event too, even when it was also sent to the first block. The pin's
    // handler releases the signal; an event without a pin is released here.
    auto found = pinsByEvent.find(number);
    if (found != pinsByEvent.end())
        found->second->onEvent(signal);
    else
        signal->free();
}
