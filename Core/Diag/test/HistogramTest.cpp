#include "BufDesc.h"
#include "DiagBufInfo.h"
#include "DiagBufSignal.h"
#include "DiagKinds.h"
#include "DiagProcessTestCore.h"
#include "FileSystemTestRoot.h"
#include "ManualTimers.h"
#include "PanicRecorder.h"
#include "StaticDiagProcess.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>
#include <vector>

// The histograms of a diagnosis process: the classes their values fall into, the two lines that mirror
// them in their buffers, and the deferred writes of FLASH histograms.
namespace
{
using Lines = std::vector<std::string>;

class HistogramTest : public ::testing::Test
{
protected:
    // A core whose histogram "H" of the storage kind and bounds is registered as its handle registers it.
    void Start(const std::vector<int32_t>& bounds, int32_t kind = DIAG_RAM)
    {
        core.Send({new BufferRegisterSignal("H", "%s", kind, 2, DIAG_TS_NONE, 4, ""),
                   new BufferHistogramInitSignal("H", bounds.data(), static_cast<uint32_t>(bounds.size()))});
        core.Init(1, 6);
    }
    void Enter(const std::vector<int32_t>& values)
    {
        std::vector<SigBase*> signals;
        for (int32_t value : values)
            signals.push_back(new BufferHistogramEnterSignal("H", value));
        core.Send(signals);
    }
    // The buffer's lines with their leading time written as "T".
    Lines Histogram()
    {
        Lines lines = core.Lines("H");
        for (std::string& line : lines)
            line = std::regex_replace(line, std::regex("^[0-9]+,"), "T,");
        return lines;
    }
    std::string Info()
    {
        core.Settle();
        DiagBufInfo info;
        BufDesc* buffer = core.process->findBuffer("H");
        MutexLock guard(buffer->lock());
        buffer->getInfo(info);
        return info.infoText;
    }

    // The one-shot timers of cookie 0 (the core's non-volatile memory sets a periodic one).
    std::vector<ManualTimers::Timer> HistogramTimers()
    {
        core.Settle();
        std::vector<ManualTimers::Timer> set;
        for (const ManualTimers::Timer& timer : timers.Timers())
            if (timer.cookie == 0 && timer.repetition == 1)
                set.push_back(timer);
        return set;
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    ManualTimers timers;
    DiagProcessTestCore<StaticDiagProcess> core;
};

TEST_F(HistogramTest, ValuesFallIntoTheClassesOfTheirBoundsAndTheLastCountStaysFree)
{
    Start({10, 20});
    EXPECT_EQ((Lines{"T,0,0,0,0", "T,-2147483648,10,20,2147483647"}), Histogram());
    EXPECT_EQ("DiagHist", Info());
    Enter({5, 10, 11, 20, 21, INT_MIN, INT_MAX});
    EXPECT_EQ((Lines{"T,3,2,2,0", "T,-2147483648,10,20,2147483647"}), Histogram());
    core.Send({new BufferHistogramClearSignal("H"), new BufferHistogramHeaderSignal("H", "pressure")});
    EXPECT_EQ((Lines{"T,0,0,0,0", "T,-2147483648,10,20,2147483647"}), Histogram());
    EXPECT_EQ("DiagHist,pressure", Info());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(HistogramRestoreTest, AFlashHistogramResumesItsStoredCountsWhenItsBoundsMatch)
{
    FileSystemTestRoot root;
    PanicRecorder panics;
    struct Case
    {
        std::vector<int32_t> bounds;
        Lines lines;
    };
    // Each line of the file behind its entry's seconds.
    const std::string stored = "100, 100,4,5,6\n100, 90,-2147483648,10,2147483647\n";
    for (const Case& each : {Case{{10}, {"100,4,5,6", "90,-2147483648,10,2147483647"}},
                             Case{{11}, {"T,0,0,0", "T,-2147483648,11,2147483647"}},
                             Case{{10, 20}, {"T,0,0,0,0", "T,-2147483648,10,20,2147483647"}}})
    {
        SCOPED_TRACE(each.lines.back());
        root.Write("FLASH/Diag/Buf/FH", stored);
        DiagProcessTestCore<StaticDiagProcess> restarted("Restarted");
        restarted.Send({new BufferRegisterSignal("H", "%s", DIAG_FLASH, 2, DIAG_TS_NONE, 4, ""),
                        new BufferHistogramInitSignal("H", each.bounds.data(),
                                                      static_cast<uint32_t>(each.bounds.size()))});
        restarted.Init(1, 6);
        Lines lines = restarted.Lines("H");
        if (each.lines.front().rfind("T,", 0) == 0)
            for (std::string& line : lines)
                line = std::regex_replace(line, std::regex("^[0-9]+,"), "T,");
        EXPECT_EQ(each.lines, lines);
        EXPECT_EQ(Lines{}, panics.Texts());
    }
    // Stored lines of different lengths: a trace line, and the histogram starts afresh.
    root.Write("FLASH/Diag/Buf/FH", "100, 100,4,5\n100, 90,-2147483648,10,2147483647\n");
    DiagProcessTestCore<StaticDiagProcess> odd("Odd");
    odd.Send({new BufferRegisterSignal("H", "%s", DIAG_FLASH, 2, DIAG_TS_NONE, 4, ""),
              new BufferHistogramInitSignal("H", nullptr, 0)});
    odd.Init(1, 6);
    EXPECT_EQ(2u, odd.Lines("H").size());
    EXPECT_NE("100,4,5", odd.Lines("H").front());
    EXPECT_EQ(Lines{}, panics.Texts());
}

TEST_F(HistogramTest, WithoutBoundsOneClassTakesEveryValue)
{
    Start({});
    Enter({-7, 0, 1234567});
    EXPECT_EQ((Lines{"T,3,0", "T,-2147483648,2147483647"}), Histogram());
}

TEST_F(HistogramTest, AWriteAfterTheBufferWasEmptiedRebuildsTheBoundsLine)
{
    Start({1});
    core.Send({new BufferClearSignal("H")});
    EXPECT_EQ(Lines{}, Histogram());
    Enter({2});
    EXPECT_EQ((Lines{"T,0,1,0", "T,-2147483648,1,2147483647"}), Histogram());
}

TEST_F(HistogramTest, AFlashHistogramWritesAtMostOnceInFiveMinutesWithOneDeferredTimer)
{
    Start({10}, DIAG_FLASH);
    // Counted within five minutes of the fresh start: kept in memory, one timer for the write.
    Enter({1, 2, 30});
    EXPECT_EQ((Lines{"T,0,0,0", "T,-2147483648,10,2147483647"}), Histogram());
    std::vector<ManualTimers::Timer> set = HistogramTimers();
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(300000u, set[0].timeMs);
    EXPECT_EQ(0u, set[0].cookie);
    EXPECT_EQ(1, set[0].repetition);
    // Another timer's expiry writes nothing; the histogram's own writes once.
    core.Send({new TimeOverSignal(5, nullptr, 10, 1)});
    EXPECT_EQ((Lines{"T,0,0,0", "T,-2147483648,10,2147483647"}), Histogram());
    core.Send({new TimeOverSignal(0, set[0].handle, 300000, 1)});
    EXPECT_EQ((Lines{"T,2,1,0", "T,-2147483648,10,2147483647"}), Histogram());
    Enter({4});
    EXPECT_EQ((Lines{"T,2,1,0", "T,-2147483648,10,2147483647"}), Histogram());
    EXPECT_EQ(2u, HistogramTimers().size()) << "the next change waits for a timer of its own";
}
}  // namespace
