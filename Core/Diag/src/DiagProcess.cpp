/*
 * Runs the diagnosis thread of a block, which keeps counter and buffer descriptors by name and
 * changes them as signals arrive. The constructor's filter holds the diagnosis traffic in the
 * queue. Init phase 3 turns the waiting registrations into descriptors, phase 5 subscribes the
 * counters, and phase 6 sets up the histograms, lifts the filter and restores the FLASH totals.
 * From then on sigHandler sends the queued traffic to the buffer and counter handlers in its
 * order. Files are written by a second process that this one creates, feeds by signal and ends
 * before its own descriptors go.
 */
#include "DiagProcess.h"

#include "DiagCounterSignals.h"
#include "DiagBufSignal.h"
#include "DiagBuffer.h"
#include "DiagFile.h"
#include "DiagFlashCounterSignal.h"
#include "DiagFlashProcess.h"
#include "DiagKinds.h"
#include "DiagPidTable.h"
#include "DiagShutDownSignal.h"
#include "DiagTrace.h"
#include "FlashBufDesc.h"
#include "FlashCntDesc.h"
#include "HistogramRecord.h"
#include "InitSignal.h"
#include "NvramBufDesc.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RamBufDesc.h"
#include "RamCntDesc.h"
#include "StateWait.h"
#include "StoredFileNotice.h"
#include "TagBufDesc.h"
#include "TagCntDesc.h"
#include "TagEventSig.h"
#include "TimeOverSignal.h"
#include "Trace.h"

#include <deque>

namespace
{
TraceScope cycleTrace("DiagProcessCycleTrace");

constexpr const char* CYCLE_TIME_BUFFER = "CYTI";

}  // namespace

// The scope is a function-local static, so that a caller in another source file gets a constructed
// one even while static objects are still being initialised.
TraceScope& diagProcessTrace()
{
    static TraceScope scope("DiagProcessTrace");
    return scope;
}

namespace
{
// The scope is known by name from the start, as every other one.
[[maybe_unused]] const TraceScope& registeredProcessTrace = diagProcessTrace();
}  // namespace

// CounterReadSignal is not among the 16 classes held back: a read that comes during the start is
// answered at once, with its values untouched if the counter is not registered yet. The number in
// the filter has to match the length of the list.
DiagProcess::DiagProcess() : AppProcess("DiagProcess", PRIORITY, STACK_SIZE, 0)
{
    // The diagnosis traffic waits in the queue, in order, until the start is done.
    setSignalFilter(-16, {static_cast<int>(CounterSignal::classId()), static_cast<int>(CounterRegisterSignal::classId()),
                          static_cast<int>(CounterPresetTotalSignal::classId()),
                          static_cast<int>(CounterPresetSignal::classId()), static_cast<int>(CounterLimitSignal::classId()),
                          static_cast<int>(BufferRegisterSignal::classId()), static_cast<int>(BufferAxisSignal::classId()),
                          static_cast<int>(BufferHeaderSignal::classId()), static_cast<int>(BufferEnterSignal::classId()),
                          static_cast<int>(BufferCollectionSignal::classId()),
                          static_cast<int>(BufferHistogramEnterSignal::classId()),
                          static_cast<int>(BufferHistogramInitSignal::classId()), static_cast<int>(CycleTimeSignal::classId()),
                          static_cast<int>(BufferArraySignal::classId()), static_cast<int>(BufferClearSignal::classId()),
                          static_cast<int>(BufferHistogramHeaderSignal::classId())});
    flashProcess = std::make_unique<DiagFlashProcess>();
    flashProcess->Start();
}

DiagProcess::~DiagProcess()
{
    // The thread ends first, so that it cannot enter itself after the entry has gone.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    // It goes before the counters do: its thread may still be flushing counters that a
    // DiagFlashCounterSignal points to.
    flashProcess.reset();
    if (histogramTimer != nullptr)
        OSUtil::KillTimer(histogramTimer);
    // The block is -1 if the thread never got as far as onThreadStart; then there is no entry to
    // take back.
    const int32_t block = registeredBlock.exchange(-1);
    if (block != -1)
        DiagPidTable::setDiagPid(block, -1);
    for (auto& [name, buffer] : ownBuffers)
    {
        MutexLock guard(buffer->lock());
        buffer->clear();
    }
    // The counters let go of their history buffers while the objects in ownBuffers still exist;
    // members are destroyed after this body.
    for (auto& [name, counter] : ownCounters)
        counter->dropHistoryBuffer();
}

// Each signal passes through a diagnosis process to its flash process, behind the file work queued
// there before it. The count is shared with the signals, so one that is handled after the timeout
// still finds it alive. With no process registered the count stays 0 and the wait has nothing to
// wait for.
bool DiagProcess::shutDownAll(uint32_t timeoutMs)
{
    auto outstanding = std::make_shared<std::atomic<int>>(0);
    for (const int32_t pid : DiagPidTable::getAllDiagPids())
    {
        ++*outstanding;
        OSUtil::Send(new DiagShutDownSignal(outstanding), pid);
    }
    return StateWait::WaitUntil([&outstanding] { return *outstanding == 0; }, timeoutMs);
}

void DiagProcess::onThreadStart()
{
    AppProcess::onThreadStart();
    // The block is taken here because this runs on the process's own thread; the destructor, which
    // may run on a thread of another block, needs it to remove the entry.
    registeredBlock.store(OSUtil::GetCurrentBlock());
    DiagPidTable::registerDiagPid();
}

BufDesc* DiagProcess::findBuffer(const std::string& name) const
{
    const auto found = buffers.find(name);
    return found == buffers.end() ? nullptr : found->second;
}

CntDesc* DiagProcess::findCounter(const std::string& name) const
{
    const auto found = counters.find(name);
    return found == counters.end() ? nullptr : found->second;
}

// Takes the waiting signals of one class out of the queue without blocking and leaves the others
// in their places. The filter names that class alone, which is what makes the static_cast valid.
// The callback borrows the signal: it is freed right after the call, so anything needed longer has
// to be copied.
template <class Signal, class Take>
void DiagProcess::drain(Take take)
{
    const int filter[] = {1, static_cast<int>(Signal::classId())};
    while (SigBase* signal = OSUtil::Receive(filter, OSUtil::RECEIVE_NO_WAIT))
    {
        take(*static_cast<Signal*>(signal));
        signal->free();
    }
}

// Each path settles who owns the signal: it is freed, returned to its sender or passed on, and
// must not be touched afterwards. The buffer and counter handlers do this themselves when they
// answer true, so nothing is freed here after them.
void DiagProcess::sigHandler(SigBase* signal)
{
    if (auto* init = signalCast<InitSignal>(signal))
    {
        startPhase(*init);
        if (init->getPhase() == 3)
            takeRegistrations();
        else if (init->getPhase() == 5)
            subscribeCounters();
        else if (init->getPhase() == 6)
            finishStart();
        // The default handling comes after the phase's own work, so that the work is complete by
        // the time the signal is passed on.
        DefaultInitHandler(init);
        return;
    }
    // A registration that misses the drain of phase 3 stays behind the filter until finishStart
    // lifts it, and then ends up here. A histogram initialisation has until phase 6.
    if (signalCast<CounterRegisterSignal>(signal) != nullptr || signalCast<BufferRegisterSignal>(signal) != nullptr ||
        signalCast<BufferHistogramInitSignal>(signal) != nullptr)
    {
        PANIC("Registration not allowed here");
        signal->free();
        return;
    }
    if (auto* buffer = signalCast<BufferBaseSignal>(signal); buffer != nullptr && handleBufferSignal(*buffer))
        return;
    if (auto* counter = signalCast<CounterBaseSignal>(signal); counter != nullptr && handleCounterSignal(*counter))
        return;
    if (auto* tagEvent = signalCast<TagEventSig>(signal))
    {
        // Other tag events are freed without effect. The set is not keyed by tag, so every tag
        // counter is given the name.
        if (tagEvent->getEvent() == TagEventSig::EVENT_READ)
            for (TagCntDesc* counter : tagCounters)
            {
                MutexLock guard(counter->lock());
                counter->onTagEvent(tagEvent->getTagName());
            }
        signal->free();
        return;
    }
    if (auto* timeOver = signalCast<TimeOverSignal>(signal))
    {
        onHistogramTimer(timeOver->getCookie());
        signal->free();
        return;
    }
    if (signalCast<DiagShutDownSignal>(signal) != nullptr)
    {
        // The FLASH lines handed to the flash process before it are written before it goes there.
        signal->Send(flashProcess->GetPid());
        return;
    }
    if (handleOwnSignal(signal))
        return;
    handleSystemSignal(signal);
}

void DiagProcess::subscribeCounters()
{
    for (auto& [name, counter] : counters)
    {
        MutexLock guard(counter->lock());
        counter->subscribe();
    }
}

// Each drain searches the queue for one class, so all waiting counters are registered before the
// first buffer, however the two were mixed on arrival.
void DiagProcess::takeRegistrations()
{
    drain<CounterRegisterSignal>([this](const CounterRegisterSignal& signal) { registerCounter(signal); });
    drain<BufferRegisterSignal>([this](const BufferRegisterSignal& signal) { registerBuffer(signal); });
}

// The first registration of a name wins: a later one is ignored, even if it asks for another kind
// or history.
void DiagProcess::registerCounter(const CounterRegisterSignal& signal)
{
    const std::string& name = signal.getName();
    if (counters.contains(name))
        return;
    // A cookie of 0 means that no owner is recorded, and the descriptor gets -1 in place of the
    // sender's pid.
    const int32_t owner = signal.getCookie() != 0 ? signal.getSender() : -1;
    std::unique_ptr<CntDesc> counter;
    // The derived pointers are kept aside because the counter is stored as a CntDesc, while
    // flashCounters and tagCounters need the concrete types.
    FlashCntDesc* flash = nullptr;
    TagCntDesc* tag = nullptr;
    switch (signal.getKind())
    {
    case DIAG_RAM:
        counter = std::make_unique<RamCntDesc>(name, DIAG_RAM, signal.getHistory(), signal.getEventNumber(),
                                               signal.getCookie(), owner);
        break;
    case DIAG_NVRAM:
        counter = std::make_unique<NvramCntDesc>(name, DIAG_NVRAM, signal.getHistory(), signal.getEventNumber(),
                                                 signal.getCookie(), owner);
        break;
    case DIAG_FLASH:
    {
        auto made = std::make_unique<FlashCntDesc>(name, DIAG_FLASH, signal.getHistory(), signal.getEventNumber(),
                                                   signal.getCookie(), owner);
        flash = made.get();
        counter = std::move(made);
        break;
    }
    case DIAG_TAG:
    {
        auto made = std::make_unique<TagCntDesc>(name, DIAG_TAG, signal.getHistory(), signal.getEventNumber(),
                                                 signal.getCookie(), owner, signal.getTagName(), signal.getTagItem(),
                                                 signal.getTagInterval());
        tag = made.get();
        counter = std::move(made);
        break;
    }
    // An unknown kind registers nothing; later signals for that name find no counter and have no
    // effect.
    default:
        return;
    }
    // This map and the FLASH and tag collections hold plain pointers; ownCounters owns the object.
    // An entry removed from ownCounters alone would leave the others dangling.
    counters[name] = counter.get();
    if (flash != nullptr)
        flashCounters[name] = flash;
    if (tag != nullptr)
        tagCounters.insert(tag);
    ownCounters[name] = std::move(counter);
}

// As with counters, the first registration of a name wins. A TAG buffer without a tag name is
// refused before anything is stored, so no half-made entry remains in either map.
void DiagProcess::registerBuffer(const BufferRegisterSignal& signal)
{
    const std::string& name = signal.getName();
    if (buffers.contains(name))
        return;
    std::unique_ptr<BufDesc> buffer;
    switch (signal.getKind())
    {
    case DIAG_RAM:
        buffer = std::make_unique<RamBufDesc>(name, signal.getFormat(), DIAG_RAM, signal.getLines(),
                                              signal.getTimeMode());
        break;
    case DIAG_NVRAM:
        buffer = std::make_unique<NvramBufDesc>(name, signal.getFormat(), DIAG_NVRAM, signal.getLines(),
                                                signal.getTimeMode(), signal.getEntrySize());
        break;
    case DIAG_FLASH:
        buffer = std::make_unique<FlashBufDesc>(name, signal.getFormat(), DIAG_FLASH, signal.getLines(),
                                                signal.getTimeMode());
        break;
    case DIAG_TAG:
        if (signal.getTagName().empty())
        {
            PANIC("no tag name given");
            return;
        }
        buffer = std::make_unique<TagBufDesc>(name, signal.getFormat(), DIAG_TAG, signal.getLines(),
                                              signal.getTimeMode(), signal.getEntrySize(), signal.getTagName());
        break;
    default:
        return;
    }
    buffers[name] = buffer.get();
    ownBuffers[name] = std::move(buffer);
}

// Works in two rounds: all counters and buffers are initialised before the first one is prepared,
// so prepare can count on every other descriptor having been through init. The locks are taken one
// descriptor at a time, not across a whole round.
void DiagProcess::activate()
{
    for (auto& [name, counter] : counters)
    {
        MutexLock guard(counter->lock());
        counter->init();
    }
    // Buffers go from the last name to the first, in this round and in the next.
    for (auto buffer = buffers.rbegin(); buffer != buffers.rend(); ++buffer)
    {
        MutexLock guard(buffer->second->lock());
        buffer->second->init();
    }
    // One variable serves the prepare calls of both loops, so whatever a call leaves in it is what
    // the next one starts from.
    uint32_t waited = 0;
    for (auto& [name, counter] : counters)
    {
        MutexLock guard(counter->lock());
        counter->prepare(waited);
    }
    for (auto buffer = buffers.rbegin(); buffer != buffers.rend(); ++buffer)
    {
        MutexLock guard(buffer->second->lock());
        buffer->second->prepare(waited);
    }
}

// The histogram initialisations are drained while the filter still stands. Once it is lifted, one
// left in the queue would reach the PANIC in sigHandler, and histogram entries queued ahead of it
// would be handled first.
void DiagProcess::finishStart()
{
    drain<BufferHistogramInitSignal>([this](const BufferHistogramInitSignal& signal) { initHistogram(signal); });
    setSignalFilter(0, {});
    // The filter is open by now, but the thread receives its next signal only after this handler
    // returns, so no queued count is added before the stored totals are loaded.
    restoreFlashCounters();
}

// Loads the stored totals into the registered FLASH counters and then has the file written anew. A
// missing file reads as no lines, so the counters keep what they have. In a block without FLASH
// counters an existing file is neither read nor replaced.
void DiagProcess::restoreFlashCounters()
{
    if (flashCounters.empty())
        return;
    // Whole lines: a long line is skipped, never cut. The file stays until the save below has written it
    // anew, so that an end of the program in between loses none of the totals. It holds one line per
    // counter of the block: a block has far fewer than the lines read.
    constexpr size_t MAX_COUNTER_LINES = 1024;
    const std::vector<std::string> lines =
        DiagFile::readLines(COUNTER_FILE, MAX_COUNTER_LINES).value_or(std::vector<std::string>{});
    size_t firstGarbage = 0;
    for (size_t index = 0; index < lines.size(); ++index)
    {
        std::string name;
        int32_t total = 0;
        int32_t value = 0;
        if (!FlashCntDesc::readLine(lines[index], name, total, value))
        {
            if (firstGarbage == 0)
                firstGarbage = index + 1;
            continue;
        }
        // A line whose counter is no longer registered as FLASH is passed over, and it disappears
        // from the file with the save below, which writes registered counters only.
        const auto found = flashCounters.find(name);
        if (found == flashCounters.end())
            continue;
        MutexLock guard(found->second->lock());
        found->second->loadBases(total, value);
    }
    if (firstGarbage != 0)
        StoredFileNotice::Report("DiagProcess", COUNTER_FILE,
                                 "its line " + std::to_string(firstGarbage) + " is no counter line",
                                 "the counters of its other lines are read");
    saveFlashCounters();
}

// The signal carries pointers, not values: the flash process flushes the counters on its own
// thread when it gets there, so the file shows their state at that moment. The counters therefore
// have to outlive the flash process, which the destructor sees to.
void DiagProcess::saveFlashCounters()
{
    if (flashCounters.empty())
        return;
    (new DiagFlashCounterSignal(COUNTER_FILE, {flashCounters.begin(), flashCounters.end()}))
        ->Send(flashProcess->GetPid());
}

// Frees the signal on every path and answers true, also for a name without a buffer: such a signal
// is dropped silently.
bool DiagProcess::handleBufferSignal(BufferBaseSignal& signal)
{
    // Cycle times come before the lookup by name, because they go to the fixed CYTI buffer
    // whatever name the signal has.
    if (auto* cycle = signalCast<CycleTimeSignal>(&signal))
    {
        enterCycleTime(*cycle);
        signal.free();
        return true;
    }
    const bool entry = signalCast<BufferEnterSignal>(&signal) != nullptr;
    if (entry)
        TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: enter sig");
    BufDesc* buffer = findBuffer(signal.getName());
    if (buffer == nullptr)
    {
        signal.free();
        return true;
    }
    if (auto* enter = signalCast<BufferEnterSignal>(&signal))
    {
        TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: enter: >%s<", enter->getText().c_str());
        MutexLock guard(buffer->lock());
        buffer->enter({enter->getText(), signal.getSeconds(), signal.getSubSecond()});
    }
    else if (auto* array = signalCast<BufferArraySignal>(&signal))
    {
        TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: enter array ");
        MutexLock guard(buffer->lock());
        // The width is a code, not a size: 0 selects the 64-bit values and 1 the 32-bit ones. With
        // any other code nothing is entered.
        if (array->getElementWidth() == 0)
            buffer->enterValues64(array->getValues64().data(), array->getCount());
        else if (array->getElementWidth() == 1)
            buffer->enterValues32(array->getValues32().data(), array->getCount());
    }
    else if (auto* axis = signalCast<BufferAxisSignal>(&signal))
    {
        TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: axis sig");
        MutexLock guard(buffer->lock());
        buffer->setAxis(reinterpret_cast<uintptr_t>(axis->getData()), axis->getLength());
    }
    else if (auto* header = signalCast<BufferHeaderSignal>(&signal))
    {
        TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: header sig");
        MutexLock guard(buffer->lock());
        buffer->setInfoText(header->getText());
    }
    else if (signalCast<BufferClearSignal>(&signal) != nullptr)
    {
        TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: clear sig");
        {
            MutexLock guard(buffer->lock());
            buffer->reset();
        }
        // Zero seconds mark that no cycle time has come yet, so the next one starts a new time
        // base and is entered with 0 for both times.
        if (signal.getName() == CYCLE_TIME_BUFFER)
            cycleLastSec = cycleLastMs = 0;
    }
    else if (auto* collection = signalCast<BufferCollectionSignal>(&signal))
        collect(*collection, *buffer);
    else
        (void)handleHistogramSignal(signal, *buffer);
    signal.free();
    return true;
}

// Copies the newest entries of the named buffers into the target, followed by a closing line for
// each source. A source that does not exist is skipped, closing line included.
void DiagProcess::collect(const BufferCollectionSignal& signal, BufDesc& target)
{
    TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: buffer collection sig");
    for (const DiagCollectionItem& item : signal.getItems())
    {
        BufDesc* source = findBuffer(item.text);
        if (source == nullptr)
        {
            TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: buffer: %s not available!", item.text.c_str());
            continue;
        }
        TRACE_PRINTF(diagProcessTrace(), 1, "DiagProcessTrace: collect contents of buffer: %s, collect %d entries",
                     item.text.c_str(), static_cast<int>(item.number));
        // The entries are copied out so that the source's lock is released before the target's is
        // taken. Holding both would deadlock on a buffer that collects from itself, or between two
        // that collect from each other, if the lock is not recursive.
        std::deque<std::string> lines;
        {
            MutexLock guard(source->lock());
            source->copyEntries(lines);
        }
        const size_t wanted = item.number > 0 ? static_cast<size_t>(item.number) : 0;
        const size_t skipped = lines.size() - std::min(lines.size(), wanted);
        MutexLock guard(target.lock());
        // The copied lines get the time of the collection signal as their entry time.
        for (size_t index = skipped; index < lines.size(); ++index)
            target.enter({lines[index], signal.getSeconds(), signal.getSubSecond()});
        target.enter({item.text + " - " + std::to_string(signal.getSeconds()), signal.getSeconds(),
                      signal.getSubSecond()});
    }
}

// A read goes back to its sender whether or not the counter exists, so a waiting reader gets its
// answer; for an unknown name the values stay as they were sent. The other counter signals are
// freed here.
bool DiagProcess::handleCounterSignal(CounterBaseSignal& signal)
{
    CntDesc* counter = findCounter(signal.getName());
    if (auto* read = signalCast<CounterReadSignal>(&signal))
    {
        if (counter != nullptr)
        {
            int32_t value = 0;
            int32_t total = 0;
            int32_t limit = 0;
            // One lock covers the whole read, so that value, total and limit belong to the same
            // moment.
            MutexLock guard(counter->lock());
            counter->get(value, total, limit);
            read->setValues(value, total, limit);
        }
        signal.ReturnToSender();
        return true;
    }
    if (counter != nullptr)
    {
        // Decided under the counter's lock but acted on after its release. Presets of FLASH
        // counters are saved at once; a plain add or a new limit triggers no save here.
        bool save = false;
        {
            MutexLock guard(counter->lock());
            if (auto* add = signalCast<CounterSignal>(&signal))
                counter->add(add->getValue());
            else if (auto* preset = signalCast<CounterPresetSignal>(&signal))
            {
                counter->setValue(preset->getValue());
                save = counter->getKind() == DIAG_FLASH;
            }
            else if (auto* presetTotal = signalCast<CounterPresetTotalSignal>(&signal))
            {
                counter->setTotal(presetTotal->getValue());
                save = counter->getKind() == DIAG_FLASH;
            }
            else if (auto* limit = signalCast<CounterLimitSignal>(&signal))
                counter->setLimit(limit->getValue());
        }
        // The file is replaced as a whole, so the save covers all FLASH counters, not just the
        // changed one.
        if (save)
            saveFlashCounters();
    }
    signal.free();
    return true;
}

// Enters the milliseconds since the previous cycle signal and since the first one, then the
// signal's text. Without a CYTI buffer it returns before touching the time base, so the first
// signal that finds the buffer becomes the start.
void DiagProcess::enterCycleTime(const CycleTimeSignal& signal)
{
    TRACE_PRINTF(cycleTrace, 1, "DiagProcessCycleTrace: cycletime sig");
    BufDesc* buffer = findBuffer(CYCLE_TIME_BUFFER);
    if (buffer == nullptr)
        return;
    const uint32_t seconds = signal.getSeconds();
    const uint32_t milliseconds = signal.getSubSecond();
    if (cycleLastSec == 0)
    {
        cycleLastSec = cycleFirstSec = seconds;
        cycleLastMs = cycleFirstMs = milliseconds;
    }
    // From 100 s 900 ms to 102 s 100 ms this gives 2 * 1000 + 100 - 900 = 1200. The unsigned
    // arithmetic wraps without harm, and the cast makes a clock set back by 5 s come out as -5000.
    // Differences under 2^31 ms, about 24 days, fit.
    const auto interval =
        static_cast<int32_t>((seconds - cycleLastSec) * 1000u + milliseconds - cycleLastMs);
    // Measured from the first signal, which stays fixed until the buffer is cleared: a third
    // signal at 102 s 400 ms has an interval of 300 but 1500 here.
    const auto since = static_cast<int32_t>((seconds - cycleFirstSec) * 1000u + milliseconds - cycleFirstMs);
    cycleLastSec = seconds;
    cycleLastMs = milliseconds;
    TRACE_PRINTF(cycleTrace, 1, "DiagProcessCycleTrace: cycleTime: >%s< since %d actS %lu lastSec %lu",
                 signal.getText().c_str(), static_cast<int>(interval), static_cast<unsigned long>(seconds),
                 static_cast<unsigned long>(cycleLastSec));
    MutexLock guard(buffer->lock());
    buffer->enter({std::to_string(interval) + ", " + std::to_string(since) + ", " + signal.getText(), seconds,
                   milliseconds});
}
