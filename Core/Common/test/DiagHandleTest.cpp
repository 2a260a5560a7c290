/*
 * Checks which signals the diagnosis handles for buffers, collections, histograms, counters and
 * cycle times send, and that they send none in a block without a diagnosis process. HandleBlock
 * supplies the block and a receiver in the role of that process, which turns each signal into one
 * line of text. Tests make their handles inside the block through Run and compare the lines with
 * the calls. Signals arrive on another process, so the lines are read through Noted, which waits
 * for the expected number.
 */
#include "CoreConfiguration.h"
#include "DiagBufSignal.h"
#include "DiagBuffer.h"
#include "DiagCollection.h"
#include "DiagCounter.h"
#include "DiagCounterSignals.h"
#include "DiagCycleTime.h"
#include "DiagHistogram.h"
#include "DiagKinds.h"
#include "DiagPidTable.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// A block of a core type whose diagnosis process is a receiver that writes down what the handles send;
// with registered false the receiver runs but the block has no diagnosis process. Made and dropped on the
// test's thread.
class HandleBlock
{
public:
    explicit HandleBlock(int32_t type, bool registered = true) : block(OSUtil::CreateBlock("DiagHandleBlock", 0, "", true))
    {
        // Built on a process inside the block, where the handles under test are built too, so that
        // they meet this core type.
        Run([&] {
            configuration = std::make_unique<CoreConfiguration>("DiagHandleCore");
            configuration->SetType(type);
        });
        // Set before the receiver starts, so that no signal finds it without a handler. The lambda
        // holds this, so a copied or moved object would leave it pointing at the wrong one.
        receiver.onSignal = [this](SigBase* signal) { note(signal); };
        running = std::make_unique<ScopedProcess>(receiver, "FakeDiagProcess");
        // Comes last because the pid exists only once the receiver runs.
        if (registered)
            DiagPidTable::setDiagPid(block, running->pid);
    }
    ~HandleBlock()
    {
        Run([&] {
            // In a block made with registered false the pid is -1 and there is nothing to
            // unregister.
            if (DiagPidTable::getDiagPid() != -1)
                DiagPidTable::unregisterDiagPid();
            configuration.reset();
        });
        // The receiver must stop here and not in the implicit destruction of the members: mutex
        // and noted are declared after running, so they would go first while note() could still be
        // using them.
        running.reset();
        OSUtil::KillBlock(block);
    }
    HandleBlock(const HandleBlock&) = delete;
    HandleBlock& operator=(const HandleBlock&) = delete;

    // Body runs on a process of the block, which decides whose diagnosis process a handle made
    // there registers with. The call returns after body has finished, so body may use the caller's
    // locals.
    void Run(const std::function<void()>& body) const
    {
        FunctionProcess runner("DiagHandleRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    // What the receiver was sent, once it has count lines.
    Lines Noted(size_t count)
    {
        // Waits for at least count lines, but all lines present are returned, so a surplus signal
        // that has already come in spoils an exact comparison. After a timeout the result shows
        // what did arrive.
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(mutex);
            return noted.size() >= count;
        }));
        // The copy is taken under the lock because the receiver may still be adding lines.
        std::lock_guard<std::mutex> guard(mutex);
        return noted;
    }
    int32_t receiverPid() const { return running->pid; }

    const int32_t block;
    // The axis data that the tests hand to a buffer.
    const int32_t axisData[3] = {1, 2, 3};

private:
    // Runs on the receiver for each signal; the first cast that fits decides the form of the line.
    // A signal that fits none adds an empty line, so it still counts.
    void note(SigBase* signal)
    {
        std::string line;
        // The numbers at the end are kind, lines, time mode and entry size: "0 50 1 60" stands for
        // kind 0, 50 lines, mode 1 and size 60.
        if (auto* registration = signalCast<BufferRegisterSignal>(signal))
            line = "register " + registration->getName() + " " + registration->getFormat() + " " +
                   std::to_string(registration->getKind()) + " " + std::to_string(registration->getLines()) + " " +
                   std::to_string(registration->getTimeMode()) + " " + std::to_string(registration->getEntrySize());
        else if (auto* init = signalCast<BufferHistogramInitSignal>(signal))
            line = "bounds " + init->getName() + " " + std::to_string(init->getCount());
        else if (auto* collection = signalCast<BufferCollectionSignal>(signal))
        {
            line = "collect " + collection->getName();
            for (const DiagCollectionItem& item : collection->getItems())
                line += " " + item.text + ":" + std::to_string(item.number);
        }
        else if (auto* value = signalCast<BufferHistogramEnterSignal>(signal))
            line = "value " + value->getName() + " " + std::to_string(value->getValue());
        else if (auto* header = signalCast<BufferHeaderSignal>(signal))
            line = "header " + header->getName() + " " + header->getText();
        else if (auto* histogramHeader = signalCast<BufferHistogramHeaderSignal>(signal))
            line = "histogram header " + histogramHeader->getName() + " " + histogramHeader->getText();
        else if (auto* clear = signalCast<BufferClearSignal>(signal))
            line = "clear " + clear->getName();
        else if (auto* entry = signalCast<BufferEnterSignal>(signal))
            line = "enter " + entry->getName() + " " + entry->getText();
        else if (auto* array = signalCast<BufferArraySignal>(signal))
            line = "array " + array->getName() + " width " + std::to_string(array->getElementWidth()) + " count " +
                   std::to_string(array->getCount()) + " sizes " + std::to_string(array->getValues32().size()) + "/" +
                   std::to_string(array->getValues64().size());
        else if (auto* axis = signalCast<BufferAxisSignal>(signal))
            line = "axis " + axis->getName() + " " + std::to_string(axis->getLength()) +
                   (axis->getData() == axisData ? " same data" : " other data");
        else if (auto* mark = signalCast<CycleTimeSignal>(signal))
            line = "cycle >" + mark->getName() + "< " + mark->getText();
        else if (auto* counter = signalCast<CounterRegisterSignal>(signal))
            line = "register counter " + counter->getName() + " " + std::to_string(counter->getKind()) + " " +
                   std::to_string(counter->getHistory()) + " " + std::to_string(counter->getEventNumber()) + " " +
                   std::to_string(counter->getCookie()) + " " + counter->getTagName() + " " + counter->getTagItem() +
                   " " + std::to_string(counter->getTagInterval());
        else if (auto* add = signalCast<CounterSignal>(signal))
            line = "add " + add->getName() + " " + std::to_string(add->getValue());
        else if (auto* total = signalCast<CounterPresetTotalSignal>(signal))
            line = "presetTotal " + total->getName() + " " + std::to_string(total->getValue());
        else if (auto* preset = signalCast<CounterPresetSignal>(signal))
            line = "presetValue " + preset->getName() + " " + std::to_string(preset->getValue());
        else if (auto* limit = signalCast<CounterLimitSignal>(signal))
            line = "setLimit " + limit->getName() + " " + std::to_string(limit->getValue());
        else if (auto* histogramClear = signalCast<BufferHistogramClearSignal>(signal))
            line = "histogram clear " + histogramClear->getName();
        // Seconds of 0 count as unstamped. What a handle sends for a call on a buffer is expected
        // to be stamped; registrations, histogram bounds and counter signals are not.
        if (auto* stamped = signalCast<BufferBaseSignal>(signal); stamped != nullptr && stamped->getSeconds() != 0)
            line += " (stamped)";
        // The line holds its own copies of the texts, so the signal can be freed before the lock
        // is taken.
        signal->free();
        std::lock_guard<std::mutex> guard(mutex);
        noted.push_back(line);
    }

    std::unique_ptr<CoreConfiguration> configuration;
    RecordingProcess receiver;
    std::unique_ptr<ScopedProcess> running;
    std::mutex mutex;
    Lines noted;
};

TEST(DiagHandle, ACollectionRegistersItsBufferAndSendsACopyOfItsListPerCall)
{
    HandleBlock core(4);
    std::unique_ptr<DiagCollection> collection;
    core.Run([&] {
        collection = std::make_unique<DiagCollection>("COL", DIAG_RAM, 50, 60);
        collection->addItem({"SRC", 3});
        collection->addItem({"X", 1});
        // Sends the stored items, SRC and X. The enter() after it sends only the item passed in
        // and leaves the stored list alone.
        collection->enterList();
        collection->enter({{"Y", 2}});
        collection->setHeader("h");
        // Clears the buffer on the receiving side; the handle's own list keeps its two items.
        collection->clear();
    });
    EXPECT_EQ(2u, collection->itemCount()) << "the list stays";
    EXPECT_EQ((Lines{"register COL %s 0 50 1 60", "collect COL SRC:3 X:1 (stamped)", "collect COL Y:2 (stamped)",
                     "header COL h (stamped)", "clear COL (stamped)"}),
              core.Noted(5));
    // The handle is dropped on a process of its block, while the block and the receiver still
    // exist.
    core.Run([&] { collection.reset(); });
}

TEST(DiagHandle, AHistogramRegistersTwoLinesAndItsBoundsThenSendsItsValues)
{
    PanicRecorder panics;
    HandleBlock core(4);
    const int32_t bounds[] = {10, 20, 30, 40};
    std::unique_ptr<DiagHistogram> histogram;
    core.Run([&] {
        histogram = std::make_unique<DiagHistogram>("HIS", DIAG_RAM, bounds, 4);
        histogram->enter(15);
        histogram->setHeader("t");
        histogram->clear();
    });
    // Construction alone sends two signals, the registration with 2 lines and then the 4 bounds,
    // so three calls lead to five lines.
    EXPECT_EQ((Lines{"register HIS %s 0 2 1 84", "bounds HIS 4", "value HIS 15 (stamped)",
                     "histogram header HIS t (stamped)", "histogram clear HIS (stamped)"}),
              core.Noted(5));
    core.Run([&] { histogram.reset(); });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(DiagHandle, RefusedStorageKindsPanicAndTheRegistrationGoesOn)
{
    struct Case
    {
        int32_t coreType;
        int32_t kind;
        bool histogram;
        Lines panics;
    };
    // Core types 6 and 8 refuse FLASH for collections and histograms alike, while type 4 takes it.
    // A histogram refuses NVRAM and TAG on type 4 too, so that rule does not hang on being a
    // slave.
    for (const Case& each : {Case{6, DIAG_FLASH, false, {"FLASH diag buffers not allowed on slaves"}},
                             Case{8, DIAG_FLASH, true, {"FLASH diag buffers not allowed on slaves"}},
                             Case{4, DIAG_FLASH, true, {}},
                             Case{4, DIAG_NVRAM, true, {"NVRAM or TAG is not allowed in histogram"}},
                             Case{4, DIAG_TAG, true, {"NVRAM or TAG is not allowed in histogram"}}})
    {
        PanicRecorder panics;
        HandleBlock core(each.coreType);
        const int32_t bounds[] = {1};
        // The handles are temporaries that end at once, since only what their constructors do
        // matters here.
        core.Run([&] {
            if (each.histogram)
                DiagHistogram("H", each.kind, bounds, 1);
            else
                DiagCollection("C", each.kind, 5, 4);
        });
        EXPECT_EQ(each.panics, panics.Texts()) << each.coreType << " " << each.kind;
        // A histogram sends registration and bounds, a collection just its registration; the full
        // number arrives even after a panic.
        EXPECT_EQ(each.histogram ? 2u : 1u, core.Noted(each.histogram ? 2 : 1).size());
    }
}

TEST(DiagHandle, ABufferRegistersThenSendsOneSignalPerCall)
{
    HandleBlock core(4);
    HandleBlock other(4);
    std::unique_ptr<DiagBuffer> buffer;
    const int32_t values32[] = {7, -8};
    const int64_t values64[] = {1LL << 40};
    core.Run([&] {
        // The entry size of 18 is registered as 30. The 12 added in this time mode are also added
        // in seconds mode, where the short form's 4 becomes 16.
        buffer = std::make_unique<DiagBuffer>("BUF", "%u,%u,%u", DIAG_NVRAM, 12, DIAG_TS_MILLISECONDS, 18, "");
        buffer->enter(nullptr, 1, 2, 3);
        // The handle cuts the text before sending, so just MAX_ENTRY_LENGTH of the 3000 characters
        // reach the receiver.
        buffer->enter("%s", std::string(3000, 'x').c_str());
        buffer->enterArray32(values32, 2);
        // An empty array still produces a signal, with count 0 and no values. The width reads 1
        // for 32-bit elements and 0 for 64-bit ones.
        buffer->enterArray32(values32, 0);
        buffer->enterArray64(values64, 1);
        // The receiver compares the address and not the numbers: the caller's own array is passed
        // on, so it has to outlive its use there.
        buffer->setAxis(core.axisData, 3);
        buffer->setHeader("a, b, c");
        buffer->clear();
        // The new receiver sits in another block. The registration and the calls made so far stay
        // with the first one, which is why it has 9 lines and no "enter BUF 4".
        buffer->setReceiver(other.receiverPid());
        buffer->enter("%d", 4);
    });
    EXPECT_EQ((Lines{"register BUF %u,%u,%u 1 12 2 30", "enter BUF 1,2,3 (stamped)",
                     "enter BUF " + std::string(DiagBuffer::MAX_ENTRY_LENGTH, 'x') + " (stamped)",
                     "array BUF width 1 count 2 sizes 2/0 (stamped)", "array BUF width 1 count 0 sizes 0/0 (stamped)",
                     "array BUF width 0 count 1 sizes 0/1 (stamped)", "axis BUF 3 same data (stamped)",
                     "header BUF a, b, c (stamped)", "clear BUF (stamped)"}),
              core.Noted(9));
    EXPECT_EQ((Lines{"enter BUF 4 (stamped)"}), other.Noted(1)) << "later calls go to the new receiver";
    core.Run([&] { buffer.reset(); });
}

TEST(DiagHandle, TheShortBufferFormIsARamBufferWithSecondsAndEntrySizeFour)
{
    HandleBlock core(4);
    core.Run([&] {
        DiagBuffer("SHORT", "%s", 7);
        DiagBuffer("DEFAULT", "%d");
    });
    // Arguments left out give kind 0 and time mode 0, and 1000 lines where no number is given.
    EXPECT_EQ((Lines{"register SHORT %s 0 7 0 16", "register DEFAULT %d 0 1000 0 16"}), core.Noted(2));
}

TEST(DiagHandle, ACounterRegistersThenSendsOneSignalPerCall)
{
    HandleBlock core(4);
    std::unique_ptr<DiagCounter> counter;
    core.Run([&] {
        // The registration line repeats these arguments in order: kind, history, event number,
        // cookie, tag name, tag item and interval.
        counter = std::make_unique<DiagCounter>("CNT", DIAG_TAG, 0, 300, 5, "VALVE", "SC", 10);
        counter->presetTotal(40);
        counter->presetValue(4);
        counter->setLimit(100);
        // Adding 0 is not skipped but sends a signal like any other value, and the negative value
        // after it arrives with its sign.
        counter->add(0);
        counter->add(-2);
        // The short form fills in event number 0, cookie 0 and interval 1.
        DiagCounter("SHORT", DIAG_NVRAM, 3);
    });
    EXPECT_EQ((Lines{"register counter CNT 3 0 300 5 VALVE SC 10", "presetTotal CNT 40", "presetValue CNT 4",
                     "setLimit CNT 100", "add CNT 0", "add CNT -2", "register counter SHORT 1 3 0 0   1"}),
              core.Noted(7))
        << "counter signals go out unstamped";
    core.Run([&] { counter.reset(); });
}

TEST(DiagHandle, RefusedCountersPanicAndTheRegistrationGoesOn)
{
    struct Case
    {
        int32_t coreType;
        int32_t kind;
        int32_t history;
        Lines panics;
    };
    // FLASH is judged by the core type, as for buffers, and goes together with a history of 5 on
    // type 4. TAG is refused for its history of 2, whatever FLASH would be allowed there.
    for (const Case& each : {Case{6, DIAG_FLASH, 0, {"FLASH diag counters not allowed on slaves"}},
                             Case{8, DIAG_FLASH, 0, {"FLASH diag counters not allowed on slaves"}},
                             Case{4, DIAG_FLASH, 5, {}},
                             Case{4, DIAG_TAG, 2, {"Counter history is not supported for DIAG_TAG"}}})
    {
        PanicRecorder panics;
        HandleBlock core(each.coreType);
        core.Run([&] { DiagCounter("C", each.kind, each.history, 0, 0, "T", "SC", 1); });
        EXPECT_EQ(each.panics, panics.Texts()) << each.coreType << " " << each.kind;
        // The panic is only recorded: the counter's one registration signal comes through in the
        // refused cases as well.
        EXPECT_EQ(1u, core.Noted(1).size());
    }
}

TEST(DiagHandle, ACycleTimeHandleSendsNameCommaValueWithoutABufferName)
{
    HandleBlock core(4);
    core.Run([&] {
        DiagCycleTime marks;
        marks.enter("Line low", -5);
        // A second, short-lived handle in the same block; its entry takes the same path as those
        // of marks.
        DiagCycleTime().enter("sync", 100);
        marks.clear();
    });
    // Nothing stands between > and < because a mark carries no buffer name. The clear does name
    // its buffer, CYTI.
    EXPECT_EQ((Lines{"cycle >< Line low, -5 (stamped)", "cycle >< sync, 100 (stamped)", "clear CYTI (stamped)"}),
              core.Noted(3))
        << "nothing is registered: the block's one cycle-time buffer is the process's own";
}

TEST(DiagHandle, WithoutADiagnosisProcessTheHandlesSendNothing)
{
    PanicRecorder panics;
    // The receiver runs, and the buffer, counter, collection and histogram are pointed at it
    // below. Their silence is therefore due to the block having no diagnosis process, not to a
    // lack of somewhere to send.
    HandleBlock core(4, false);
    const int32_t bounds[] = {1};
    const int32_t values[] = {1};
    core.Run([&] {
        DiagBuffer buffer("B", "%d", DIAG_FLASH, 5, DIAG_TS_NONE, 4);
        buffer.setReceiver(core.receiverPid());
        buffer.enter(nullptr, 1);
        buffer.enterArray32(values, 1);
        buffer.setHeader("h");
        DiagCounter counter("N", DIAG_RAM, 0, 1, 2, "", "", 1);
        counter.setReceiver(core.receiverPid());
        counter.add(1);
        counter.presetTotal(2);
        DiagCycleTime marks;
        marks.enter("x", 1);
        marks.clear();
        DiagCollection collection("C", DIAG_RAM, 5, 4);
        collection.addItem({"A", 1});
        collection.enterList();
        collection.setReceiver(core.receiverPid());
        collection.clear();
        // In a block with a diagnosis process this kind panics for a histogram, so the empty panic
        // list also shows that the storage check is not reached.
        DiagHistogram histogram("H", DIAG_NVRAM, bounds, 1);
        histogram.setReceiver(core.receiverPid());
        histogram.enter(3);
    });
    // A signal sent after the calls is the first the receiver gets: nothing came before it.
    core.Run([&] { (new BufferClearSignal("MARK"))->Send(core.receiverPid()); });
    EXPECT_EQ(Lines{"clear MARK"}, core.Noted(1));
    EXPECT_TRUE(panics.Texts().empty()) << "a null histogram checks nothing";
}
}  // namespace
