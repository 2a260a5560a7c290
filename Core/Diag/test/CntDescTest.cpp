/*
 * Checks the arithmetic of diagnosis counters and what a change sets off: limit events, history
 * lines and reply signals to an owner. The RAM tests change a counter directly and compare its
 * numbers through Get or the events a DiagEventRecorder caught. The stored counters go through
 * StoredCntDescTest::Restart, which builds and tears down a core per call, so a second call on the
 * same fixture shows what survived the first.
 */
#include "CounterReplySignal.h"
#include "DiagEventRecorder.h"
#include "DiagKinds.h"
#include "DiagTestCore.h"
#include "DiagTestReceiver.h"
#include "FileSystemTestRoot.h"
#include "FlashCntDesc.h"
#include "OSUtilProcessInfo.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "RamCntDesc.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using Event = DiagEventRecorder::Event;
using Events = std::vector<Event>;

struct Numbers
{
    int32_t value;
    int32_t total;
    int32_t limit;

    bool operator==(const Numbers&) const = default;
};

// The result is in the order value, total, limit; loadBases, the flushed line and
// CounterReplySignal order their numbers differently.
Numbers Get(CntDesc& counter)
{
    Numbers numbers{};
    counter.get(numbers.value, numbers.total, numbers.limit);
    return numbers;
}

TEST(CntDesc, TheLimitRaisesAndWithdrawsItsEventInOrder)
{
    DiagEventRecorder events;
    RamCntDesc counter("C", DIAG_RAM, 0, 7, 0, -1);
    counter.setLimit(10);
    EXPECT_EQ((Events{{'F', 7, 0, 2}}), events.Take()) << "a new limit above the value says: not reached";
    // Nine steps bring the value to 9, one below the limit, so no event comes. The tenth reaches
    // it and raises parameter 1; the eleventh is silent because the state does not change.
    for (int step = 1; step < 10; ++step)
        counter.add(1);
    EXPECT_TRUE(events.Take().empty());
    counter.add(1);
    EXPECT_EQ((Events{{'F', 7, 1, 2}}), events.Take());
    counter.add(1);
    EXPECT_TRUE(events.Take().empty());
    counter.setValue(0);
    EXPECT_EQ((Events{{'F', 7, 0, 2}}), events.Take());
    counter.setValue(10);
    (void)events.Take();
    // Taking the limit away while it is reached gives two events in this order: first "not
    // reached" (parameter 0, mode 2), then the withdrawal with mode 3.
    counter.setLimit(0);
    EXPECT_EQ((Events{{'F', 7, 0, 2}, {'F', 7, 0, 3}}), events.Take());
    // The total is 11 from the eleven additions; neither setValue call touched it.
    EXPECT_EQ((Numbers{10, 11, 0}), Get(counter));
}

TEST(CntDesc, ACounterWithoutEventNumberRaisesNothing)
{
    DiagEventRecorder events;
    RamCntDesc counter("C", DIAG_RAM, 0, 0, 0, -1);
    counter.setLimit(2);
    counter.add(5);
    counter.setLimit(0);
    EXPECT_TRUE(events.Take().empty());
}

TEST(CntDesc, SumsWrapAsUnsigned32BitNumbers)
{
    RamCntDesc counter("C", DIAG_RAM, 0, 0, 0, -1);
    counter.add(INT32_MAX);
    counter.add(2);
    // INT32_MAX + 2 wraps to -2147483647, in the value and the total alike.
    EXPECT_EQ((Numbers{INT32_MIN + 1, INT32_MIN + 1, 0}), Get(counter));
}

TEST(CntDesc, HistoryRecordsTheNumbersBeforeEachPresetThatChangesThem)
{
    DiagTestReceiver diag(OSUtil::GetCurrentBlock());
    RamCntDesc counter("HIST", DIAG_RAM, 5, 0, 0, -1);
    ASSERT_NE(nullptr, counter.getHistoryBuffer());
    counter.add(3);
    counter.setValue(7);
    counter.setValue(7);
    counter.setTotal(20);
    // Each line holds value and total as they were before the preset: 3, 3 before setValue(7),
    // then 7, 3 before setTotal(20). The addition and the repeated setValue(7) leave no line.
    EXPECT_EQ((std::vector<std::string>{"3, 3", "7, 3"}), diag.entries("HIST"));
    EXPECT_EQ(nullptr, RamCntDesc("NOHIST", DIAG_RAM, 0, 0, 0, -1).getHistoryBuffer());
}

TEST(CntDesc, ACounterWithACookieReportsEveryChangeToItsOwner)
{
    RecordingProcess owner;
    std::mutex mutex;
    std::vector<std::vector<int32_t>> replies;
    // The handler runs in the owner's process, so the mutex guards replies against the test
    // thread. It frees every signal it gets, also those that are no counter reply.
    owner.onSignal = [&](SigBase* signal) {
        if (auto* reply = signalCast<CounterReplySignal>(signal))
        {
            std::lock_guard<std::mutex> guard(mutex);
            replies.push_back({reply->getLimit(), reply->getTotal(), reply->getValue(), reply->getCookie()});
        }
        signal->free();
    };
    ScopedProcess running(owner, "CounterOwner");
    RamCntDesc counter("C", DIAG_RAM, 0, 0, 42, running.pid);
    // Adding 0 is reported as well, which gives the first row {0, 0, 0, 42}.
    counter.add(0);
    counter.add(4);
    counter.setLimit(9);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(mutex);
        return replies.size() == 3;
    }));
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 0, 0, 42}, {0, 4, 4, 42}, {9, 4, 4, 42}}), replies);
}

class StoredCntDescTest : public ::testing::Test
{
protected:
    // One start of the program: the counter is made before Init, initialised and used after it,
    // and freed through core.Run once the core has stopped. Event number 5 and the missing owner
    // (-1) are the same for each test.
    template <class Counter>
    void Restart(std::unique_ptr<Counter>& counter, const std::function<void(Counter&)>& body, const char* name = "N")
    {
        DiagTestCore core;
        core.Run([&] { counter = std::make_unique<Counter>(name, DIAG_NVRAM, 0, 5, 0, -1); });
        core.Init(1, 6);
        core.Run([&] {
            counter->init();
            body(*counter);
        });
        core.Stop();
        core.Run([&] { counter.reset(); });
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    DiagEventRecorder events;
};

TEST_F(StoredCntDescTest, AnNvramCounterComesBackWithItsLimitState)
{
    std::unique_ptr<NvramCntDesc> counter;
    Restart<NvramCntDesc>(counter, [](NvramCntDesc& kept) {
        kept.add(3);
        kept.setLimit(3);
        kept.setTotal(30);
    });
    // Drops the events of the first start, so that what Take returns below comes from the restart
    // alone.
    events.Clear();
    Numbers again{};
    Restart<NvramCntDesc>(counter, [&](NvramCntDesc& kept) { again = Get(kept); });
    EXPECT_EQ((Numbers{3, 30, 3}), again);
    EXPECT_EQ((Events{{'F', 5, 1, 2}}), events.Take()) << "the limit reached is announced at start";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(StoredCntDescTest, AFlashCounterAddsTheFileBasesToWhatItsBlockKept)
{
    std::unique_ptr<FlashCntDesc> counter;
    Numbers before{};
    Restart<FlashCntDesc>(counter, [&](FlashCntDesc& kept) {
        kept.add(2);
        // The total's base comes first, then the value's: 100 + 2 gives the total 102, 7 + 2 the
        // value 9.
        kept.loadBases(100, 7);
        before = Get(kept);
    });
    EXPECT_EQ((Numbers{9, 102, 0}), before);
    // The file was never written: the next start finds the block's part still there.
    Numbers again{};
    std::string line;
    Restart<FlashCntDesc>(counter, [&](FlashCntDesc& kept) {
        kept.loadBases(100, 7);
        again = Get(kept);
        line = kept.flush();
        EXPECT_EQ((Numbers{9, 102, 0}), Get(kept)) << "a flush changes nothing visible";
    });
    EXPECT_EQ((Numbers{9, 102, 0}), again);
    EXPECT_EQ("N,102,9\n", line);
    // The bases are left out here on purpose of the check: without them Get shows the block's part
    // alone.
    Restart<FlashCntDesc>(counter, [&](FlashCntDesc& kept) { again = Get(kept); });
    EXPECT_EQ((Numbers{0, 0, 0}), again) << "after the flush the block holds nothing beyond the file";
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(StoredCntDescTest, AFlashPresetFoldsTheBlockIntoTheBases)
{
    std::unique_ptr<FlashCntDesc> counter;
    Restart<FlashCntDesc>(counter, [&](FlashCntDesc& kept) {
        kept.loadBases(50, 5);
        kept.add(1);
        // The value was 5 + 1 = 6 and the total 50 + 1 = 51. Presetting one must leave the other
        // as it is, and later additions count on from the preset: 1000 + 2 and 0 + 2 in the
        // flushed line.
        kept.setValue(0);
        EXPECT_EQ((Numbers{0, 51, 0}), Get(kept));
        kept.setTotal(1000);
        EXPECT_EQ((Numbers{0, 1000, 0}), Get(kept));
        kept.add(2);
        EXPECT_EQ("N,1002,2\n", kept.flush());
    });
}
}  // namespace
