#include "CoreConfiguration.h"
#include "DiagBufSignal.h"
#include "DiagCollection.h"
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
        Run([&] {
            configuration = std::make_unique<CoreConfiguration>("DiagHandleCore");
            configuration->SetType(type);
        });
        receiver.onSignal = [this](SigBase* signal) { note(signal); };
        running = std::make_unique<ScopedProcess>(receiver, "FakeDiagProcess");
        if (registered)
            DiagPidTable::setDiagPid(block, running->pid);
    }
    ~HandleBlock()
    {
        Run([&] {
            if (DiagPidTable::getDiagPid() != -1)
                DiagPidTable::unregisterDiagPid();
            configuration.reset();
        });
        running.reset();
        OSUtil::KillBlock(block);
    }
    HandleBlock(const HandleBlock&) = delete;
    HandleBlock& operator=(const HandleBlock&) = delete;

    void Run(const std::function<void()>& body) const
    {
        FunctionProcess runner("DiagHandleRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    // What the receiver was sent, once it has count lines.
    Lines Noted(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(mutex);
            return noted.size() >= count;
        }));
        std::lock_guard<std::mutex> guard(mutex);
        return noted;
    }
    int32_t receiverPid() const { return running->pid; }

    const int32_t block;

private:
    void note(SigBase* signal)
    {
        std::string line;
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
        else if (auto* histogramClear = signalCast<BufferHistogramClearSignal>(signal))
            line = "histogram clear " + histogramClear->getName();
        if (auto* stamped = signalCast<BufferBaseSignal>(signal); stamped != nullptr && stamped->getSeconds() != 0)
            line += " (stamped)";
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
        collection->enterList();
        collection->enter({{"Y", 2}});
        collection->setHeader("h");
        collection->clear();
    });
    EXPECT_EQ(2u, collection->itemCount()) << "the list stays";
    EXPECT_EQ((Lines{"register COL %s 0 50 1 60", "collect COL SRC:3 X:1 (stamped)", "collect COL Y:2 (stamped)",
                     "header COL h (stamped)", "clear COL (stamped)"}),
              core.Noted(5));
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
    for (const Case& each : {Case{6, DIAG_FLASH, false, {"FLASH diag buffers not allowed on slaves"}},
                             Case{8, DIAG_FLASH, true, {"FLASH diag buffers not allowed on slaves"}},
                             Case{4, DIAG_FLASH, true, {}},
                             Case{4, DIAG_NVRAM, true, {"NVRAM or TAG is not allowed in histogram"}},
                             Case{4, DIAG_TAG, true, {"NVRAM or TAG is not allowed in histogram"}}})
    {
        PanicRecorder panics;
        HandleBlock core(each.coreType);
        const int32_t bounds[] = {1};
        core.Run([&] {
            if (each.histogram)
                DiagHistogram("H", each.kind, bounds, 1);
            else
                DiagCollection("C", each.kind, 5, 4);
        });
        EXPECT_EQ(each.panics, panics.Texts()) << each.coreType << " " << each.kind;
        EXPECT_EQ(each.histogram ? 2u : 1u, core.Noted(each.histogram ? 2 : 1).size());
    }
}

TEST(DiagHandle, WithoutADiagnosisProcessTheHandlesSendNothing)
{
    PanicRecorder panics;
    HandleBlock core(4, false);
    const int32_t bounds[] = {1};
    core.Run([&] {
        DiagCollection collection("C", DIAG_RAM, 5, 4);
        collection.addItem({"A", 1});
        collection.enterList();
        collection.setReceiver(core.receiverPid());
        collection.clear();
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
