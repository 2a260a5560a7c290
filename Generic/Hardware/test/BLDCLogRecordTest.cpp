#include "BLDCLogRecord.h"

#include <gtest/gtest.h>

namespace
{
TEST(BLDCLogRecordTest, TheCsvAndTraceFormsNameTheKind)
{
    struct Case
    {
        int32_t kind;
        const char* name;
    };
    const Case cases[] = {{0, "start"}, {1, "end"}, {2, "FAIL"}, {3, "ok"}, {4, "FAIL"}};
    for (const Case& c : cases)
    {
        const BLDCLogRecord record{c.kind, 1004, "MOVE_ABSOLUTE", "PSu=0Cnts", "", "RA_DONE"};
        EXPECT_EQ(std::string("1004,") + c.name + ",MOVE_ABSOLUTE,'PSu=0Cnts',RA_DONE", record.csv());
        EXPECT_EQ(std::string("UMID=1004: ") + c.name + ": MOVE_ABSOLUTE: 'PSu=0Cnts',RA_DONE", record.traceText());
    }
}

TEST(BLDCLogRecordTest, TheExtraTextFollowsOnALineOfItsOwnInTheTraceFormOnly)
{
    const BLDCLogRecord record{BLDCLogRecord::KIND_EVENT_FAIL, 0, "C-Mon Error", "ON|ERR_POSDEV|", "extra",
                               "RE_POSITION_DEVIATION"};
    EXPECT_EQ("0,FAIL,C-Mon Error,'ON|ERR_POSDEV|',RE_POSITION_DEVIATION", record.csv());
    EXPECT_EQ("UMID=0: FAIL: C-Mon Error: 'ON|ERR_POSDEV|',RE_POSITION_DEVIATION\n'extra'", record.traceText());
}
}  // namespace
