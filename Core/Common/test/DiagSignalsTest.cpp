#include "CounterReplySignal.h"
#include "DiagCounterSignals.h"
#include "DiagBufSignal.h"
#include "DiagKinds.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace
{
void SetText(BufferEnterSignal& signal, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    signal.setText(format, arguments);
    va_end(arguments);
}

TEST(DiagSignals, RegistrationAddsTheTimeStampRoomUnlessLinesCarryNone)
{
    struct Case
    {
        int32_t timeMode;
        int32_t entrySize;
        uint16_t stored;
    };
    for (const Case& each : {Case{DIAG_TS_NONE, 18, 18}, Case{DIAG_TS_SECONDS, 18, 30},
                             Case{DIAG_TS_MILLISECONDS, 18, 30}, Case{DIAG_TS_SECONDS, 65530, 6}})
    {
        const BufferRegisterSignal signal("B", "%s", DIAG_NVRAM, 5, each.timeMode, each.entrySize, "");
        EXPECT_EQ(each.stored, signal.getEntrySize()) << each.timeMode << " " << each.entrySize;
    }
}

TEST(DiagSignals, ArraysAreCopiedWithTheirElementWidth)
{
    int32_t small[] = {1, -2, 3};
    const int64_t large[] = {int64_t{1} << 40};
    const BufferArraySignal narrow("A", small, 3);
    small[0] = 99;
    EXPECT_EQ(1, narrow.getElementWidth());
    EXPECT_EQ((std::vector<int32_t>{1, -2, 3}), narrow.getValues32());
    EXPECT_TRUE(narrow.getValues64().empty());
    const BufferArraySignal wide("A", large, 1);
    EXPECT_EQ(0, wide.getElementWidth());
    EXPECT_EQ((std::vector<int64_t>{int64_t{1} << 40}), wide.getValues64());
    const BufferArraySignal none("A", small, 0);
    EXPECT_EQ(0u, none.getCount());
    EXPECT_EQ(1, none.getElementWidth());
}

TEST(DiagSignals, EnterTextIsFormattedAndCutAfter2047Characters)
{
    BufferEnterSignal numbers("B");
    SetText(numbers, "%u,%u,%u", 1u, 2u, 3u);
    EXPECT_EQ("1,2,3", numbers.getText());
    BufferEnterSignal longOne("B");
    SetText(longOne, "%s", std::string(3000, 'x').c_str());
    EXPECT_EQ(std::string(2047, 'x'), longOne.getText());
}

TEST(DiagSignals, CycleTimeTextIsNameCommaBlankValueAndItsNameIsEmpty)
{
    CycleTimeSignal signal;
    signal.setText("Line low", -5);
    EXPECT_EQ("Line low, -5", signal.getText());
    EXPECT_EQ("", signal.getName());
}

TEST(DiagSignals, KindsFollowTheFamilies)
{
    const CounterSignal counter("C", 1);
    EXPECT_TRUE(counter.isKindOf(CounterSignal::classId()));
    EXPECT_TRUE(counter.isKindOf(CounterBaseSignal::classId()));
    EXPECT_TRUE(counter.isKindOf(SigBase::classId()));
    EXPECT_FALSE(counter.isKindOf(BufferBaseSignal::classId()));
    const BufferEnterSignal enter("B");
    EXPECT_TRUE(enter.isKindOf(BufferBaseSignal::classId()));
    EXPECT_FALSE(enter.isKindOf(CounterBaseSignal::classId()));
    EXPECT_FALSE(CounterReplySignal().isKindOf(CounterBaseSignal::classId()));
}

TEST(DiagSignals, CounterRegistrationKeepsEveryField)
{
    const CounterRegisterSignal signal("C", DIAG_TAG, 4, 7, 9, "TAG", "SC", 100);
    EXPECT_EQ(DIAG_TAG, signal.getKind());
    EXPECT_EQ(4, signal.getHistory());
    EXPECT_EQ(7, signal.getEventNumber());
    EXPECT_EQ(9, signal.getCookie());
    EXPECT_EQ("TAG", signal.getTagName());
    EXPECT_EQ("SC", signal.getTagItem());
    EXPECT_EQ(100, signal.getTagInterval());
}
}  // namespace
