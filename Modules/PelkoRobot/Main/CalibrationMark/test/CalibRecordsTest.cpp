/*
 * Checks the calibration records together: command and job texts, translation queries, stamps and
 * ids, ranges, quality levels and the paired lists of marks. Stamps and ids come from counters
 * shared by the whole process, so the tests compare drawn numbers with each other and use exact
 * numbers only for ids they make themselves or stamps set back to 0. The tests that add points go
 * through the real contours, so their coordinates are chosen by what the detector can reach.
 */
#include "CMRC.h"
#include "CQL.h"
#include "CRESR.h"
#include "CalibCmd.h"
#include "CalibJob.h"
#include "CalibStamp.h"
#include "CalibTrnsl.h"
#include "ChangeId.h"
#include "RCP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One number read three ways: as a command, as a variant and as a scan mode.
struct TextCase
{
    int32_t value;
    std::string command;
    std::string variant;
    std::string scanMode;
};

TEST(CalibCmdTest, CommandVariantAndScanModeTexts)
{
    // -1 and 21 lie outside the commands and 16 is a gap between them; all three fall back to the
    // text of a configuration. Variants end at 7 and scan modes at 4, after which the text is
    // empty.
    const std::vector<TextCase> cases = {
        {-1, "Config job", "", ""},
        {0, "Config job", "", ""},
        {1, "Config job", ",Configure domain", ",Housing closed"},
        {2, "Query calib CQL", ",Remove domain", ",Housing open"},
        {3, "Request calib domain", ",Normal poses", ",Robust scanning"},
        {4, "Execute calib domain", ",Normal poses/1 Alt pose", ",Update scanning"},
        {5, "Service calib drawer", ",All poses", ""},
        {6, "Service calib store", ",Nominal start-pos.", ""},
        {7, "Service calib zero", ",Calibrated start-pos.", ""},
        {8, "CheckStatus", "", ""},
        {9, "Reset domain", "", ""},
        {10, "Calibrate domain", "", ""},
        {11, "Calibrate domain service", "", ""},
        {12, "ContinueExecuteCompute", "", ""},
        {13, "OnlyCompute", "", ""},
        {14, "PointCheckStatus", "", ""},
        {15, "PointHitTest", "", ""},
        {16, "Config job", "", ""},
        {17, "PointScan", "", ""},
        {18, "PointScanForce", "", ""},
        {19, "RCC_SET_SCANALGORITHM", "", ""},
        {20, "RCC_GET_SCANALGORITHM", "", ""},
        {21, "Config job", "", ""},
    };
    for (const TextCase& c : cases)
    {
        // Several rows expect the same texts, so the number is what tells a failing row.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.command, CalibCmd::commandText(c.value));
        EXPECT_EQ(c.variant, CalibCmd::variantText(c.value));
        EXPECT_EQ(c.scanMode, CalibCmd::scanModeText(c.value));
    }
}

TEST(CalibCmdTest, CommandAndJobTexts)
{
    // The arguments come in the order in which the text prints them: command, variant, scan mode,
    // SL, KB, KD, PIdx, Prm1.
    const CalibCmd scan(CalibCmd::POINT_SCAN, 7, 4, 2, 1, 3, 5, -2);
    EXPECT_EQ("CalCmd=(PointScan,Calibrated start-pos.,Update scanning,SL=Domain,KB=1,KD=3,PIdx=5,Prm1=-2)",
              scan.toString());
    // Neither command 16 nor scan mode 9 has a text of its own: the first prints as Config job,
    // the second as nothing, not even a comma.
    EXPECT_EQ("CalCmd=(Config job,SL=Unknown,KB=0,KD=0,PIdx=0,Prm1=0)", CalibCmd(16, 0, 9, -1, 0, 0, 0, 0).toString());

    // This command has no fields of its own in the job text, which therefore ends after SI; SO is
    // set all the same and is checked separately.
    const CalibJob job(CalibCmd(CalibCmd::SERVICE_CALIB_STORE, 0, 0, -1, 0, 0, 0, 0), ChangeId(42));
    EXPECT_EQ("CJDB: CalCmd=(Service calib store,SL=Unknown,KB=0,KD=0,PIdx=0,Prm1=0),SI=42", job.toString());
    EXPECT_EQ(ChangeId(42), job.SO);
}

TEST(CalibTrnslTest, ScopeOfEachWayOfMakingAQuery)
{
    const Vector3 nominal(1.5, -2.0, 30.0);
    // The part that is the same for every way of making the query: nothing is answered yet, so the
    // actual scope is Unknown and the calibrated position equals the nominal one.
    const std::string tail = ", XYZ_Nom=(X=1.5, Y=-2, Z=30), AllowScopeLevelFallB.=0, UseRobotSimul.=0, "
                             "ScopeKeysAct=(), CalibTrnsl.ScopeAct=Unknown, IsCalib=0, XYZ_Calib=(X=1.5, Y=-2, Z=30)";
    struct Case
    {
        CalibTrnsl query;
        std::string head;
    };
    // Level 1 and the single key 4 both give Base; only the mode flag and the printed keys tell
    // them apart.
    const std::vector<Case> cases = {
        {CalibTrnsl(1, nominal), "RangeNotScopeMode=1, ScopeKeys=(), CalibTrnsl.Scope=Base"},
        {CalibTrnsl(std::vector<int32_t>{}, nominal), "RangeNotScopeMode=0, ScopeKeys=(), CalibTrnsl.Scope=Global"},
        {CalibTrnsl(std::vector<int32_t>{4}, nominal), "RangeNotScopeMode=0, ScopeKeys=(4), CalibTrnsl.Scope=Base"},
        {CalibTrnsl(std::vector<int32_t>{4, 2}, nominal), "RangeNotScopeMode=0, ScopeKeys=(4, 2), CalibTrnsl.Scope=Domain"},
        {CalibTrnsl(std::vector<int32_t>{4, 2, 1}, nominal), "RangeNotScopeMode=0, ScopeKeys=(4, 2, 1), CalibTrnsl.Scope=Unknown"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.head);
        // The whole text is compared, so a field added to toString has to be added to head or
        // tail.
        EXPECT_EQ(c.head + tail, c.query.toString());
        EXPECT_FALSE(c.query.isCalib());
    }
    // The name Unknown stands for any number without a level, so the -1 itself is checked here.
    EXPECT_EQ(-1, CalibTrnsl(std::vector<int32_t>{4, 2, 1}, nominal).Scope);
    EXPECT_EQ("RangeNotScopeMode=1, ScopeKeys=(), CalibTrnsl.Scope=Domain, XYZ_Nom=(X=0, Y=0, Z=0), "
              "AllowScopeLevelFallB.=0, UseRobotSimul.=0, ScopeKeysAct=(), CalibTrnsl.ScopeAct=Unknown, IsCalib=0, "
              "XYZ_Calib=(X=0, Y=0, Z=0)",
              CalibTrnsl().toString());
}

TEST(CalibRecordsTest, StampsTakeOnlyNewerValues)
{
    // A stamp made by default is 0 and not changed, which makes it older than any renewed one
    // below.
    CalibStamp first;
    EXPECT_FALSE(first.isChanged());
    first.renew();
    CalibStamp second;
    second.renew();
    EXPECT_TRUE(second.isNewerThan(first));
    EXPECT_TRUE(first.isChanged());

    // Cleared first, so that the changed flag seen below can only come from takeNewer.
    first.clearChanged();
    EXPECT_TRUE(first.takeNewer(second));
    EXPECT_EQ(second.value(), first.value());
    EXPECT_TRUE(first.isChanged());
    first.clearChanged();
    // The stamps are equal now, and the default one in the next line is 0: neither is newer, so
    // nothing is copied and the flag stays cleared.
    EXPECT_FALSE(first.takeNewer(second));
    EXPECT_FALSE(first.takeNewer(CalibStamp()));
    EXPECT_FALSE(first.isChanged());
    EXPECT_EQ(std::to_string(first.value()), first.toString());
}

TEST(CalibRecordsTest, ChangeIdsTakeAndTakeIfNewer)
{
    // Starts as 5 with previous 5. take does not compare, so the smaller 3 is accepted and 5
    // becomes the previous number.
    ChangeId id(5);
    id.take(ChangeId(3));
    EXPECT_EQ(3, id.getCurrent());
    EXPECT_EQ(5, id.getPrevious());
    // An equal number is refused like a smaller one.
    EXPECT_FALSE(id.takeIfNewer(ChangeId(3)));
    EXPECT_FALSE(id.takeIfNewer(ChangeId(2)));
    EXPECT_TRUE(id.takeIfNewer(ChangeId(9)));
    // The previous number is 3, not 2: the refused calls have not moved anything.
    EXPECT_EQ((std::pair{9, 3}), (std::pair{id.getCurrent(), id.getPrevious()}));
    EXPECT_TRUE(ChangeId(4).isOlderThan(id));
    // Equality looks at the current number alone; the previous ones differ here, 9 and 3.
    EXPECT_EQ(ChangeId(9), id);

    const ChangeId fresh = ChangeId::fresh();
    EXPECT_EQ(fresh.getCurrent(), fresh.getPrevious());
    // A copy is renewed, so the fresh id remains for comparison: its number must become the
    // previous one of the copy.
    ChangeId renewed = fresh;
    renewed.renew();
    EXPECT_EQ(fresh.getCurrent(), renewed.getPrevious());
    EXPECT_TRUE(fresh.isOlderThan(renewed));
    EXPECT_EQ("9", id.toString());
}

TEST(CalibRecordsTest, OriginTexts)
{
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {-1, "[INVALID]"}, {0, "Perm/Service"}, {1, "Perm/On-the-fly"}, {2, "Runtime/kept last best"},
        {3, "Present"},    {4, "[INVALID]"},
    };
    // The number is streamed into the message because [INVALID] is expected for two of the values.
    for (const auto& [origin, text] : cases)
        EXPECT_EQ(text, calibDataOriginName(origin)) << origin;
}

// A range grows in x and y only and contains nothing before its first point.
TEST(CalibRecordsTest, RangeExtendMarginsMergeAndContains)
{
    CRESR range;
    EXPECT_FALSE(range.contains(Vector3()));
    // The first point sets both corners, including Z 5; the second moves lo X to -10 and hi Y to
    // 30, and its Z 9 is ignored.
    range.extend(Vector3(10, 20, 5));
    range.extend(Vector3(-10, 30, 9));
    EXPECT_EQ(Vector3(-10, 20, 5), range.corners().first);
    EXPECT_EQ(Vector3(10, 30, 5), range.corners().second);
    // Z 1000 is far from the corners' 5 but is not compared; Y 31 in the next line is just beyond
    // 30.
    EXPECT_TRUE(range.contains(Vector3(0, 25, 1000)));
    EXPECT_FALSE(range.contains(Vector3(0, 31, 5)));

    CRESR margins;
    // Four different margins show which side each one moves: X goes from 0 - 1 to 0 + 2, Y from 0
    // - 3 to 0 + 4.
    margins.extendWithMargins(Vector3(0, 0, 0), 1, 2, 3, 4);
    EXPECT_EQ(Vector3(-1, -3, 0), margins.corners().first);
    EXPECT_EQ(Vector3(2, 4, 0), margins.corners().second);

    CRESR merged;
    // Merging two empty ranges must not make a valid one at the origin.
    merged.merge(CRESR());
    EXPECT_FALSE(merged.isValid());
    // The first valid range is copied whole, so its Z 0 stays; the next merge takes the smaller lo
    // and the larger hi on each axis, here X -10 and Y -3 to X 10 and Y 30.
    merged.merge(margins);
    merged.merge(range);
    EXPECT_EQ(Vector3(-10, -3, 0), merged.corners().first);
    EXPECT_EQ(Vector3(10, 30, 0), merged.corners().second);
}

TEST(CalibRecordsTest, QualityLevelsMeetAndText)
{
    const CQL none;
    // A default CQL has -1 in its levels, so it meets a requirement only where -1 is asked for;
    // one level at 0 is already too much.
    EXPECT_FALSE(none.meets(0, 0));
    EXPECT_FALSE(none.meets(0, -1));
    EXPECT_TRUE(none.meets(-1, -1));
    CQL levels;
    levels.CQLMR = 3;
    levels.CQLHC = 1;
    levels.CQLRCPE = -1;
    // CQLMR 3 reaches 3 and CQLHC 1 reaches 0; with 2 asked for in the next line CQLHC falls
    // short. CQLRCPE at -1 does not stand in the way.
    EXPECT_TRUE(levels.meets(3, 0));
    EXPECT_FALSE(levels.meets(3, 2));
    EXPECT_EQ("CQLMR=3(Present),CQLHC=1(Perm/On-the-fly),CQLRCPE=-1([INVALID])", levels.toString());
}

// A record made by default is in no state, one made for a point not measured, a measured one ok; its
// robot position is the detector's over the measured mark, in the pose the record is for.
TEST(CalibRecordsTest, RecordStatesAndMeasurement)
{
    CMR made(7, Vector3(50, 200, -28.6), 1.5, 90);
    EXPECT_EQ(CS_UNKNOWN, CMR().CS);
    EXPECT_EQ(CS_NONE, made.CS);
    EXPECT_TRUE(made.S.isChanged());
    // A copy is needed, since setMeasured renews the stamp in the record itself.
    const CalibStamp before = made.S;

    // The parameters are not zero, so the way back below only succeeds if it applies the same
    // ones.
    const RCP rcp(0.01, 200.0);
    made.setMeasured(Vector3(110.5, 200.25, -28.6), Vector3(110.25, 200.5, -28.6), rcp, 0.125);
    EXPECT_EQ(CS_OK, made.CS);
    EXPECT_TRUE(made.S.isNewerThan(before));
    EXPECT_EQ(0.125, made.RMSScanDev);
    // The bed position is in millimetres and the robot position in micrometres: -28.6 becomes
    // -28600.
    EXPECT_EQ(made.XYZ_Act.Z * 1000.0, made.YTZ_Act.z);

    CMR alternative = made;
    // Set before measuring, because setMeasured chooses the pose by it. The same mark is then seen
    // from the other side, at an angle more than 90 degrees away.
    alternative.EAP = true;
    alternative.setMeasured(made.XYZ_Act, made.XYZ_ActMean, rcp, 0.125);
    EXPECT_GT(std::abs(alternative.YTZ_Act.theta - made.YTZ_Act.theta), 90.0);

    // Back through the detector with the same parameters the positions are found again.
    for (CMR* record : {&made, &alternative})
    {
        const Vector3 act = record->XYZ_Act;
        const Vector3 mean = record->XYZ_ActMean;
        // Both positions are wiped, so the checks cannot pass on values left from the measurement.
        record->XYZ_Act = record->XYZ_ActMean = Vector3();
        record->recomputeActual(rcp);
        // A small tolerance is needed because the way to the robot position and back rounds.
        EXPECT_NEAR(act.X, record->XYZ_Act.X, 1e-9);
        EXPECT_NEAR(act.Y, record->XYZ_Act.Y, 1e-9);
        EXPECT_NEAR(mean.X, record->XYZ_ActMean.X, 1e-9);
        EXPECT_NEAR(mean.Y, record->XYZ_ActMean.Y, 1e-9);
    }
}

// The alternative pose of a point is numbered 50 above it within its group; a point the detector cannot
// reach with the housing open is not added, and the lists stay in step.
TEST(CalibRecordsTest, AddPointNumbersPosesAndRefusesUnreachablePoints)
{
    CMRC set("set");
    EXPECT_TRUE(set.addPoint(CMR(7, Vector3(50, 200, -28.6), 1.5, 100)));
    // With the margin of 3 x 1.5 + 5 = 9.5 this point is tested for reach at X 119.5, the one
    // before at 59.5.
    EXPECT_TRUE(set.addPoint(CMR(73, Vector3(110, 200, -28.6), 1.5, 100)));
    EXPECT_FALSE(set.addPoint(CMR(8, Vector3(0, 500, -28.6), 1.5, 100)));
    ASSERT_EQ(2u, set.NormPose.size());
    ASSERT_EQ(2u, set.AltPose.size());
    // 7 becomes 7 + 50 = 57, while 73 is first reduced to 23 and so comes back to 73, the number
    // its normal pose has too.
    EXPECT_EQ(57, set.AltPose[0].PID);
    EXPECT_EQ(73, set.AltPose[1].PID);
    EXPECT_EQ(set.NormPose[1].XYZ_Nom, set.AltPose[1].XYZ_Nom);
    EXPECT_TRUE(set.NormPose[0].ECH);
    EXPECT_FALSE(set.NormPose[0].EAP);
    // Only the point at X 110 can be reached in the alternative pose; the one at X 50 still gets
    // an alternative record, with EAP false, so the pairs stay complete.
    EXPECT_FALSE(set.AltPose[0].EAP);
    EXPECT_TRUE(set.AltPose[1].EAP);

    set.setPidGroup(3);
    // Only the hundreds are replaced: 7, 57 and 73 become 307, 357 and 373.
    EXPECT_EQ(307, set.NormPose[0].PID);
    EXPECT_EQ(357, set.AltPose[0].PID);
    EXPECT_EQ(373, set.NormPose[1].PID);

    // Alternative poses count only where they can be reached; usable ones only with an open housing or
    // ECH.
    EXPECT_EQ(2, set.countUsable(false));
    // The first alternative record has EAP false and is left out.
    EXPECT_EQ(1, set.countUsableAlt(false));
    // Nothing is measured yet, however many records are usable.
    EXPECT_EQ(0, set.countOk(false));
    // The state is set by hand, which is enough to count as measured.
    set.NormPose[0].CS = set.AltPose[1].CS = CS_OK;
    // Without ECH the record is usable only while the housing is open, so the count below is 1 for
    // open and 0 for closed.
    set.NormPose[0].ECH = false;
    EXPECT_EQ(1, set.countOk(false));
    EXPECT_EQ(0, set.countOk(true));
    // The record's own ECH is passed as the housing state, so it is usable either way: closed if
    // ECH allows it, open if not.
    EXPECT_EQ(1, set.countOkAlt(set.AltPose[1].ECH));
    set.resetStates();
    EXPECT_EQ(CS_NONE, set.NormPose[0].CS);
    // This record was never ok; the reset leaves it in the state it was made in.
    EXPECT_EQ(CS_NONE, set.NormPose[1].CS);
    // Two points are counted, although four records are recomputed.
    EXPECT_EQ(2, set.recomputeAll(RCP()));
}

TEST(CalibRecordsTest, CombinedIndexFindGetPut)
{
    CMRC set("set");
    ASSERT_TRUE(set.addPoint(CMR(1, Vector3(50, 200, -28.6), 1, 100)));
    // PID 51 now occurs three times: here, in this point's own alternative pose (51 % 50 + 50) and
    // in that of the first point (1 + 50).
    ASSERT_TRUE(set.addPoint(CMR(51, Vector3(50, 250, -28.6), 1, 100)));
    int32_t index = 0;
    // Visited pairwise: the alternative pose 51 of the first point comes before the second point 51.
    EXPECT_TRUE(set.findPid(51, index));
    // AltPose[0] in the combined index: 2 normal poses + 0.
    EXPECT_EQ(2, index);
    EXPECT_TRUE(set.findPid(1, index));
    EXPECT_EQ(0, index);
    EXPECT_FALSE(set.findPid(99, index));
    // A failed search overwrites the index with -1 and does not keep the last hit.
    EXPECT_EQ(-1, index);

    CMR record;
    // 3 is the last valid index for two points: 3 - 2 = 1, the second alternative pose.
    ASSERT_TRUE(set.get(3, record));
    // get gives a copy, so the change reaches the list only through put.
    record.Q = 12;
    EXPECT_TRUE(set.put(3, record));
    EXPECT_EQ(12, set.AltPose[1].Q);
    // Valid indexes run from 0 to 3; these are the nearest ones on either side.
    for (int32_t outside : {-1, 4})
    {
        EXPECT_FALSE(set.get(outside, record)) << outside;
        EXPECT_FALSE(set.put(outside, record)) << outside;
    }
    // The refused put has not added a record.
    EXPECT_EQ(2u, set.NormPose.size());
}

TEST(CalibRecordsTest, AppendAssignWeightsScopeAndText)
{
    CMRC one("one");
    ASSERT_TRUE(one.addPoint(CMR(2, Vector3(50, 200, -28.6), 1, 100)));
    CMRC all("all");
    // A positive weight replaces that of the copied records, while 0.0 in the next line keeps
    // their own, which is 1.
    all.append(one, 0.25);
    all.append(one, 0.0);
    ASSERT_EQ(2u, all.AltPose.size());
    EXPECT_EQ(0.25, all.AltPose[0].W);
    EXPECT_EQ(1.0, all.NormPose[1].W);
    // Unlike append, setWeight reaches the records that were already there, in both lists.
    all.setWeight(2.0);
    all.setScope(2, {1, 2});
    EXPECT_EQ(2.0, all.AltPose[1].W);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), all.AltPose[1].SK);
    // The two appended points are replaced, not joined, and the set keeps the name it was made
    // with.
    all.assign(one);
    ASSERT_EQ(1u, all.NormPose.size());
    EXPECT_EQ("all", all.name);

    // Default stamps print as S=0, whatever number the shared counter has reached.
    one.NormPose[0].S = one.AltPose[0].S = CalibStamp();
    // The records are printed with the set's prefix and a dot, so their lines begin with "> ."
    // below the set's "> ".
    EXPECT_EQ("> CMRC: 'one':\n> .NormPose CMR[0]:\n" + one.NormPose[0].toString("> .") +
                  "\n> .AltPose  CMR[0]:\n" + one.AltPose[0].toString("> ."),
              one.toString("> "));
    // Clearing empties both lists but leaves the name, so only the heading is printed.
    all.clear();
    EXPECT_EQ("CMRC: 'all':", all.toString());
}

// Each way of making a job fixes its type; the text shows what the type carries, the full text of a
// domain configuration its marks and range.
TEST(CalibRecordsTest, JobsOfEveryKindAndTheirTexts)
{
    // The type given here is not the one of a configuration; the constructor has to replace it,
    // while variant 1 and the keys must stay.
    const CalibCmd configure(CalibCmd::CHECK_STATUS, 1, 0, 2, 1, 2, 0, 0);
    CMRC points("points");
    ASSERT_TRUE(points.addPoint(CMR(4, Vector3(50, 200, -28.6), 1, 100)));
    // Has to come before the job is made, since the job's text is compared with that of these
    // points.
    points.NormPose[0].S = points.AltPose[0].S = CalibStamp();
    CRESR range;
    range.extend(Vector3(1, 2, 0));
    range.extend(Vector3(3, 4, 0));
    const CalibJob config(configure, 6, "PTB_D1C2", points, range, ChangeId(11));
    EXPECT_EQ(CalibCmd::CONFIG_JOB, config.command.command);
    // A configuration prints HWN and DT but neither a location nor SO.
    const std::string head =
        "CJDB: CalCmd=(Config job,Configure domain,SL=Domain,KB=1,KD=2,PIdx=0,Prm1=0),SI=11,HWN=PTB_D1C2,DT=6";
    EXPECT_EQ(head, config.toString());
    EXPECT_EQ(head + "\nCMR[0]=" + points.NormPose[0].toString() + "\nCMR_AP[0]=" + points.AltPose[0].toString() +
                  "\n  CRESR[lo]=(X=1, Y=2, Z=0), CRESR[hi]=(X=3, Y=4, Z=0)",
              config.toFullString());
    CalibJob removing = config;
    // The points and the range are still in the copy; variant 2 alone keeps them out of the full
    // text.
    removing.command.variant = 2;
    EXPECT_EQ(removing.toString(), removing.toFullString());

    // Made as an execute command, the job becomes a query because it is given a location and AD.
    const CalibJob query(CalibCmd(CalibCmd::EXECUTE_CALIB_DOMAIN, 0, 0, 2, 1, 2, 0, 0), DrawerContainerRef(1, 2),
                         13.5, ChangeId(12));
    EXPECT_EQ(CalibCmd::QUERY_CALIB_CQL, query.command.command);
    EXPECT_EQ("CJDB: CalCmd=(Query calib CQL,SL=Domain,KB=1,KD=2,PIdx=0,Prm1=0),SI=12,(D: 1, C: 2),AD=13.5,"
              "CQLMR=-1([INVALID]),CQLHC=-1([INVALID]),CQLRCPE=-1([INVALID]),SO=12",
              query.toString());

    // CQLRCPE is left at its default, which prints as -1([INVALID]).
    CQL required;
    required.CQLMR = 3;
    required.CQLHC = 0;
    // This form keeps the command type it is given, as the check below shows.
    CalibJob domain(CalibCmd(CalibCmd::REQUEST_CALIB_DOMAIN, 0, 0, 2, 3, 1, 0, 0), DrawerContainerRef(3, 1), required,
                    ChangeId(13));
    // The reached level differs from the required 3, so the text shows which is which: required
    // comes first, reached second.
    domain.reached.CQLMR = 2;
    EXPECT_EQ(CalibCmd::REQUEST_CALIB_DOMAIN, domain.command.command);
    EXPECT_EQ("CJDB: CalCmd=(Request calib domain,SL=Domain,KB=3,KD=1,PIdx=0,Prm1=0),SI=13,(D: 3, C: 1),"
              "CQLMR=3(Present),CQLHC=0(Perm/Service),CQLRCPE=-1([INVALID]),"
              "CQLMR=2(Runtime/kept last best),CQLHC=-1([INVALID]),CQLRCPE=-1([INVALID]),SO=13",
              domain.toString());
    // Only a domain configuration has a longer full text.
    EXPECT_EQ(domain.toString(), domain.toFullString());
    EXPECT_EQ(ChangeId(13), domain.SO);
    // The short constructor takes no location, so the job keeps the cleared one, 0 and 0.
    EXPECT_EQ(DrawerContainerRef(), CalibJob(CalibCmd(), ChangeId(1)).location);
}
} // namespace
