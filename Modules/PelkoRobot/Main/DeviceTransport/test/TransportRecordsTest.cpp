#include "CTALP.h"
#include "ParameterAccess.h"
#include "TransportDefaultParams.h"
#include "TransportInitState.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(TransportRecordsTest, TheInitStateFlagsListTheLargestCompleteGroupThenTheRest)
{
    const struct
    {
        uint32_t flags;
        const char* text;
    } cases[] = {
        {0x000, ""},
        {0x10F, "full,"},
        {0x00F, "RANGE_ALL,"},
        {0x103, "REFERENCED_ALL,RANGE_BED,"},
        {0x005, "Y_REF,Y_RANGE,"},
        {0x002, "T_REF,"},
        {0x00A, "T_REF,T_RANGE,"},
        {0x10C, "Y_RANGE,T_RANGE,RANGE_BED,"},
        {0x100, "RANGE_BED,"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.flags);
        EXPECT_EQ(each.text, TransportInitState::text(each.flags));
    }
}

TEST(TransportRecordsTest, AMoveCookieNamesItsLocationOnlyWhenItHasOne)
{
    EXPECT_EQ("UM='',UP1=0", CTALP().toString());
    EXPECT_EQ("UM='~HW:TRANS:Y 1000',UP1=0", CTALP("~HW:TRANS:Y 1000", 0).toString());
    EXPECT_EQ("TRURC=(" + ODF_LocationAddress(1, 2).ToString() + "),UM='Home Pos Default',UP1=-7",
              CTALP(ODF_LocationAddress(1, 2), "Home Pos Default", -7).toString());
}

TEST(TransportRecordsTest, TheParameterSetTakesValuesWithinItsRangesBoundsIncluded)
{
    const struct
    {
        uint32_t id;
        double value;
        bool taken;
    } cases[] = {
        {0, 1000.0, true},    {0, 100000.0, true}, {0, 999.0, false},  {1, 0.01, true},  {1, 1.01, false},
        {2, 40.0, false},     {2, 50.0, true},     {3, 10000.0, true}, {4, 10001.0, false}, {5, 5.0, true},
        {6, 0.04, false},     {7, 10.0, true},     {8, 1.0, false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << each.id << " " << each.value);
        TransportDefaultParams params;
        const TransportDefaultParams before = params;
        ParameterAccess request(each.id, true, each.value);
        params.access(request);
        EXPECT_EQ(each.taken, request.found && request.inRange);
        if (each.taken)
            EXPECT_EQ(each.value, request.value);
        else
            EXPECT_EQ(before.toString(), params.toString());
    }
    TransportDefaultParams params;
    ParameterAccess request(4, true, 777.0);
    params.access(request);
    EXPECT_EQ(777.0, params.YSettlZoneSize) << "index 4 is the y settling zone, stored after the drop zone";
}

TEST(TransportRecordsTest, TheParameterSetTextHasItsThreeLines)
{
    EXPECT_EQ("PathDynamicYClearance=15000um, PathDynamicYClearanceBoundaryPointFactorSlope=0.0333333"
              "1/deg\n"
              " YDropZoneSize=500um, YDropZoneSpeed=5000um/sec, YSettlZoneSize1000um\n"
              " ThetaDropZoneSize=0.5deg, ThetaDropZoneSpeed=1deg/sec, ThetaSettlZoneSize1deg",
              TransportDefaultParams().toString());
    EXPECT_EQ("Transport default params:", TransportDefaultParams().dump().substr(0, 25));
}
}  // namespace
