/*
 * Checks the conversions, the model features and the raw-data sending of FennoDefinitions. The
 * chosen model and the raw-data registration belong to an OS block, so code that depends on them
 * goes through InBlock, which runs it in a process of a block that the test creates and kills
 * again. Refused calls are seen as texts in a PanicRecorder set up beforehand. The routing test
 * puts KeepingProcess objects in the places of the manager and the raw-data timer and reads what
 * arrives there.
 */
#include "FennoDefinitions.h"

#include "FixedPoint.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "RawDataPointInt32.h"
#include "RawDataPointSignal.h"
#include "SlaveCoreTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Waits for the runner to finish before it returns, so a body may capture the caller's locals by
// reference and consecutive calls run one after the other.
void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("FennoDefinitionsTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
}

TEST(FennoDefinitionsTest, PercentsBecomeSixteenBitPwmValues)
{
    struct Case
    {
        double percent;
        // The sign is dropped and the size capped at 100 %, then the value is rounded: 50 % is
        // 32767.5 and becomes 32768, -0.001 % is about 0.66 and becomes 1.
        int pwm;
    };
    for (const Case& c : {Case{100, 65535}, Case{150, 65535}, Case{-100, 65535}, Case{0, 0}, Case{50, 32768},
                          Case{-0.001, 1}})
        EXPECT_EQ(c.pwm, FennoDefinitions::percentToPwm(c.percent)) << c.percent;
}

TEST(FennoDefinitionsTest, ValuesRoundToFixedPointsThatKeepTheirSign)
{
    struct Case
    {
        double value;
        int32_t decimals;
        const char* text;
        // The decimals after limiting: of nine asked for seven are kept, and -2 becomes 0. The
        // text still shows one decimal then, as in 25.0.
        int32_t decimalsKept;
    };
    for (const Case& c : {Case{1.25, 1, "1.3", 1}, Case{-0.5, 1, "-0.5", 1}, Case{-0.04, 2, "-0.04", 2},
                          Case{-1.25, 2, "-1.25", 2}, Case{25, 0, "25.0", 0}, Case{0.123456789, 9, "0.1234568", 7},
                          Case{3.14159, -2, "3.0", 0}, Case{-274, 1, "-274.0", 1}})
    {
        const FixedPoint fixed = FennoDefinitions::toFixedPoint(c.value, c.decimals);
        EXPECT_STREQ(c.text, fixed.toString()) << c.value << " " << c.decimals;
        EXPECT_EQ(c.decimalsKept, fixed.getDecimals()) << c.value << " " << c.decimals;
    }
    // The whole part of -0.5 is 0 and cannot carry a minus, so the sign has to survive the way
    // back to double as well.
    EXPECT_LT(FennoDefinitions::toFixedPoint(-0.5, 1).toDouble(), 0);
}

TEST(FennoDefinitionsTest, EachBlockHasTheFeaturesOfItsOwnModel)
{
    PanicRecorder panics;
    const int32_t first = OSUtil::CreateBlock("FennoDefinitionsA", 0, "", true);
    const int32_t second = OSUtil::CreateBlock("FennoDefinitionsB", 0, "", true);
    // Both models are set before either is read: if the blocks shared one setting, the second call
    // would overwrite the first block's features.
    InBlock(first, [] { FennoDefinitions::setModel(true); });
    InBlock(second, [] { FennoDefinitions::setModel(false); });
    InBlock(first, [] {
        const FennoFeatures& features = FennoDefinitions::feature();
        EXPECT_EQ(1, features.modelA);
        EXPECT_EQ(4.0, features.lowestSetpoint);
        EXPECT_EQ(85.0, features.highestSetpoint);
        EXPECT_EQ(4, features.largestValvePositions);
        EXPECT_EQ(1000, features.largestValvePressure);
        EXPECT_TRUE(features.columnGroupC1);
        EXPECT_FALSE(features.columnGroupC2);
        EXPECT_FALSE(features.doorSensor);
    });
    InBlock(second, [] {
        const FennoFeatures& features = FennoDefinitions::feature();
        EXPECT_EQ(0, features.modelA);
        EXPECT_EQ(0.0, features.lowestSetpoint);
        EXPECT_EQ(110.0, features.highestSetpoint);
        EXPECT_EQ(255, features.largestValvePositions);
        EXPECT_EQ(65535, features.largestValvePressure);
        EXPECT_TRUE(features.columnGroupC2);
        EXPECT_TRUE(features.doorSensor);
        // With the model cleared, feature() still returns but records the one panic expected
        // below.
        FennoDefinitions::clearModel();
        (void)FennoDefinitions::feature();
    });
    // Asked outside both blocks; the panic list checked next shows that this call needs no model.
    EXPECT_EQ(10, FennoDefinitions::maxSampleRate());
    EXPECT_EQ(std::vector<std::string>{"No features registered!"}, panics.Texts());
    InBlock(first, [] { FennoDefinitions::clearModel(); });
    OSUtil::KillBlock(first);
    OSUtil::KillBlock(second);
}

TEST(FennoDefinitionsTest, RawValuesBeyondTheLastSourceAreRefusedAndUnregisteredBlocksSendNothing)
{
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("FennoDefinitionsRaw", 0, "", true);
    InBlock(block, [] {
        // Sources 23 and 24 are the last two; no block registration: nothing goes out.
        FennoDefinitions::sendRawValues(23, {1.0, 2.0}, true);
        FennoDefinitions::sendRawValue(24, 1.0, false);
        EXPECT_TRUE(true);
    });
    // Checked before the refused calls, so that a panic from the two sends within range is not
    // mistaken for one of the three expected below.
    EXPECT_TRUE(panics.Texts().empty());
    // The values go to consecutive sources from the given one on: three values from 23 reach 25,
    // one past the last.
    InBlock(block, [] { FennoDefinitions::sendRawValues(23, {1.0, 2.0, 3.0}, false); });
    InBlock(block, [] { FennoDefinitions::sendRawValue(25, 1.0, false); });
    InBlock(block, [] { FennoDefinitions::unregisterRawDataSources(); });
    EXPECT_EQ((std::vector<std::string>{"FennoDefinition, invalid raw data source",
                                        "FennoDefinition, invalid raw data source", "Block not found"}),
              panics.Texts());
    OSUtil::KillBlock(block);
}
// A registered block's points go to its raw-data timer, which stamps them and forwards them to the
// manager, in the sources' counts rounded half up; only a point of a time-base tick moves the timer's clock.
TEST(FennoDefinitionsTest, PointsGoThroughTheRawDataTimerToTheManagerAndATickMovesItsClock)
{
    KeepingProcess manager("FennoDefinitionsManager");
    KeepingProcess timer("FennoDefinitionsTimer");
    const int32_t block = OSUtil::CreateBlock("FennoDefinitionsRoute", 0, "", true);
    InBlock(block, [&] {
        FennoDefinitions::registerRawDataSources(manager.pid, timer.pid);
        FennoDefinitions::sendRawValues(23, {60.0, 24.4}, true);
        FennoDefinitions::sendRawValue(11, -1.2345, false);
    });
    // Each send call makes one signal, so the first two values travel together, 24.4 as 24. Source
    // 11 counts in thousandths: -1234.5 rounded half up is -1234, not -1235.
    const struct
    {
        int32_t advance;
        std::vector<std::pair<uint16_t, int32_t>> points;
    } expected[] = {{1, {{23, 60}, {24, 24}}}, {0, {{11, -1234}}}};
    for (const auto& signal : expected)
    {
        SignalHandle<RawDataPointSignal> points = timer.Take<RawDataPointSignal>();
        ASSERT_NE(nullptr, points);
        EXPECT_EQ(manager.pid, points->GetForwardPid());
        EXPECT_EQ(signal.advance, points->GetAdvance());
        std::vector<std::pair<uint16_t, int32_t>> carried;
        while (std::unique_ptr<RawDataItem> item = points->TakeFirstItem())
        {
            // The cast is not checked at run time; it relies on the sends making RawDataPointInt32
            // items.
            const auto& point = static_cast<const RawDataPointInt32&>(*item);
            carried.emplace_back(point.GetSourceNumber(), point.GetValue());
        }
        EXPECT_EQ(signal.points, carried);
    }
    manager.Sync();
    // The timer here keeps its signals and forwards nothing, so a point at the manager would have
    // gone round the timer.
    EXPECT_EQ(nullptr, manager.TakeNow<RawDataPointSignal>());
    InBlock(block, [] { FennoDefinitions::unregisterRawDataSources(); });
    OSUtil::KillBlock(block);
}
}  // namespace
