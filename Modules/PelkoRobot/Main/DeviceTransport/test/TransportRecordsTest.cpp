/*
 * Pins the texts and value checks of the transport's small records: state flags, move cookies,
 * default parameters, job log lines, job ids and result names. Most tests walk a table of inputs
 * and expected texts, with SCOPED_TRACE naming the failing row. The texts are compared whole, so a
 * changed separator or unit fails here. No device host is started; the records are made and read
 * directly on the test's thread.
 */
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
    // A group name replaces its members only when all of them are set. 0x103 holds both reference
    // bits (0x003) and the bed bit (0x100), so it gives REFERENCED_ALL and then RANGE_BED. 0x10C
    // has both range bits but no reference bit, so RANGE_ALL does not apply and each flag is
    // listed by itself.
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
    // The address part is built with the address's own ToString(), so this checks only how the
    // cookie wraps it and that a negative UP1 keeps its sign.
    EXPECT_EQ("TRURC=(" + ODF_LocationAddress(1, 2).ToString() + "),UM='Home Pos Default',UP1=-7",
              CTALP(ODF_LocationAddress(1, 2), "Home Pos Default", -7).toString());
}

TEST(TransportRecordsTest, TheParameterSetTakesValuesWithinItsRangesBoundsIncluded)
{
    // Id 0 takes both of its bounds, 1000 and 100000, and refuses 999. Id 8 is one past the last
    // parameter, so it fails by not being found rather than by its value.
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
        // A fresh set for each row keeps an accepted value from reaching the comparison of a later
        // refused one.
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
    // The table reads values back only through the request; this reads the named field, so it also
    // ties the id to its member.
    TransportDefaultParams params;
    ParameterAccess request(4, true, 777.0);
    params.access(request);
    EXPECT_EQ(777.0, params.YSettlZoneSize) << "index 4 is the y settling zone, stored after the drop zone";
}

TEST(TransportRecordsTest, TheParameterSetTextHasItsThreeLines)
{
    // The slope is 1/30 printed with six significant digits.
    EXPECT_EQ("PathDynamicYClearance=15000um, PathDynamicYClearanceBoundaryPointFactorSlope=0.0333333"
              "1/deg\n"
              " YDropZoneSize=500um, YDropZoneSpeed=5000um/sec, YSettlZoneSize1000um\n"
              " ThetaDropZoneSize=0.5deg, ThetaDropZoneSpeed=1deg/sec, ThetaSettlZoneSize1deg",
              TransportDefaultParams().toString());
    // The heading is 25 characters long; the rest of the dump is left open here.
    EXPECT_EQ("Transport default params:", TransportDefaultParams().dump().substr(0, 25));
}
}  // namespace

#include "ActionDeviceTransport.h"
#include "RobotCoordTrans_FixedTool.h"
#include "TransportJobLog.h"

namespace
{
TEST(TransportRecordsTest, AJobLogLineHasItsDestinationGroupAndItsReply)
{
    const PhysPosYTZ end(12345.0, 45.5);
    ActionDeviceTransport_Public off(JOB_OFF);
    off.setReply(0);
    // Ids come from a running counter and depend on what was made before, so the expected lines
    // take them from the actions.
    const std::string id = transportJobIdText(off.JobID);
    ActionDeviceTransport_Public move(JOB_MOVE_SAMPLE_XY, RobotCoordTrans_Needle(PhysPosYTZ(0.0, 0.0), RCP::zero()));
    move.setReply(29514);
    move.MoveCookie = CTALP("~HW:TRANS:PPOS", 0);
    const std::string moveId = transportJobIdText(move.JobID);
    // The end position 12345 um is printed as 12.345. A reply of 0 gives RA, another one RE with
    // its code. JOB_OFF has no destination, but its group keeps the empty places: four commas for
    // five fields, and five commas once the correction adds CT as a sixth.
    const struct
    {
        ActionDeviceTransport* action;
        bool withCorrection;
        std::string line;
    } cases[] = {
        {&off, false, "JOB_OFF,UM='',UP1=0," + id + ",[,,,,],YRA:12.345,TA:45.5,RA 0"},
        {&off, true, "JOB_OFF,UM='',UP1=0," + id + ",[,,,,,],YRA:12.345,TA:45.5,RA 0"},
        {&move, false,
         "JOB_MOVE_SAMPLE_XY,UM='~HW:TRANS:PPOS',UP1=0," + moveId + ",[D:Needle-T,X:156,Y:65,YR:0,T:0],YRA:12.345,TA:45.5,RE 29514"},
        {&move, true,
         "JOB_MOVE_SAMPLE_XY,UM='~HW:TRANS:PPOS',UP1=0," + moveId +
             ",[D:Needle-T,X:156,Y:65,YR:0,T:0,CT:0],YRA:12.345,TA:45.5,RE 29514"},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(each.line, transportJobLogLine(*each.action, each.withCorrection, end));
    }
}

TEST(TransportRecordsTest, JobIdsAreUniqueAndTheResultTextsNameTheTransportsCodes)
{
    ActionDeviceTransport_Public first(JOB_RESET);
    ActionDeviceTransport_Private second(JOB_REFLEXSENSOR_ON);
    // Public and private actions draw from the same counter, so two made in a row have
    // neighbouring ids.
    EXPECT_EQ(first.JobID + 1, second.JobID);
    EXPECT_EQ(0u, first.JobID_Parent);
    // A code without a name, negative ones included, falls back to "RE " and the number.
    const struct
    {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "RA_DONE"},
        {2, "RE_ABORTED"},
        {3, "RE_DEPENDENT_ACTION_FAILED"},
        {29511, "PELKO_ROBOT_INITIALIZING"},
        {29514, "PELKO_ROBOT_NOT_INITIALIZED"},
        {29607, "PELKO_ROBOT_INVALID_TOOL_POS"},
        {1000, "RE 1000"},
        {-5, "RE -5"},
    };
    for (const auto& each : cases)
    {
        first.setReply(each.code);
        EXPECT_STREQ(each.text, first.getResultText());
    }
    // The edges of the job table: -1 has an entry of its own, 22 is the last job, and 23 gets the
    // lower-case fallback.
    EXPECT_STREQ("JOB_UNDEFINED", transportJobName(-1));
    EXPECT_STREQ("JOB_SCAN_TRACK_END", transportJobName(22));
    EXPECT_STREQ("undefined", transportJobName(23));
}
}  // namespace
