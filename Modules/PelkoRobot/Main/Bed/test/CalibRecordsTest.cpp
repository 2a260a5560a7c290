/*
 * Pins the exact texts of calibration commands, jobs and translation queries, and the scope a
 * query derives from the way it is constructed. The records are built directly and compared by
 * their text functions, with no device or calibration running. A change of wording, field order or
 * number formatting therefore shows up here first.
 */
#include "CalibCmd.h"
#include "CalibJob.h"
#include "CalibTrnsl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One number looked up in three independent tables; a row does not mean that this command goes
// with this variant or scan mode.
struct TextCase
{
    int32_t value;
    std::string command;
    std::string variant;
    std::string scanMode;
};

TEST(CalibCmdTest, CommandVariantAndScanModeTexts)
{
    // Numbers without a text fall back differently: the command to "Config job", as for -1, 21 and
    // the gap at 16, the variant and scan mode to nothing. Variants have texts for 1 to 7, scan
    // modes for 1 to 4. Those texts bring their own leading comma, so they can be appended
    // straight to the command.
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
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.command, CalibCmd::commandText(c.value));
        EXPECT_EQ(c.variant, CalibCmd::variantText(c.value));
        EXPECT_EQ(c.scanMode, CalibCmd::scanModeText(c.value));
    }
}

TEST(CalibCmdTest, CommandAndJobTexts)
{
    // The arguments show up in order: 7 is the variant, 4 the scan mode, 2 prints as SL=Domain,
    // then KB=1, KD=3, PIdx=5 and Prm1=-2.
    const CalibCmd scan(CalibCmd::POINT_SCAN, 7, 4, 2, 1, 3, 5, -2);
    EXPECT_EQ("CalCmd=(PointScan,Calibrated start-pos.,Update scanning,SL=Domain,KB=1,KD=3,PIdx=5,Prm1=-2)",
              scan.toString());
    // Variant 0 and scan mode 9 have no text, so SL follows the command directly; the level -1
    // prints as Unknown.
    EXPECT_EQ("CalCmd=(Config job,SL=Unknown,KB=0,KD=0,PIdx=0,Prm1=0)", CalibCmd(16, 0, 9, -1, 0, 0, 0, 0).toString());

    // The job puts its own prefix before the command's text and appends its second argument, 42,
    // as SI.
    const CalibJob job(CalibCmd(CalibCmd::SERVICE_CALIB_STORE, 0, 0, -1, 0, 0, 0, 0), 42);
    EXPECT_EQ("CJDB: CalCmd=(Service calib store,SL=Unknown,KB=0,KD=0,PIdx=0,Prm1=0),SI=42", job.toString());
    EXPECT_EQ(42, job.SO);
}

TEST(CalibTrnslTest, ScopeOfEachWayOfMakingAQuery)
{
    const Vector3 nominal(1.5, -2.0, 30.0);
    // Common to all cases: without a calibration the calibrated position equals the nominal one,
    // and whole numbers print without decimals, -2.0 as -2.
    const std::string tail = ", XYZ_Nom=(X=1.5, Y=-2, Z=30), AllowScopeLevelFallB.=0, UseRobotSimul.=0, "
                             "ScopeKeysAct=(), CalibTrnsl.ScopeAct=Unknown, IsCalib=0, XYZ_Calib=(X=1.5, Y=-2, Z=30)";
    struct Case
    {
        CalibTrnsl query;
        std::string head;
    };
    // The number of keys decides the scope: none is Global, one Base, two Domain, and three match
    // no level. A plain integer selects range mode instead, which keeps the key list empty. The
    // empty list is spelled with its type to pick the list constructor.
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
        EXPECT_EQ(c.head + tail, c.query.toString());
        EXPECT_FALSE(c.query.isCalib());
    }
    // Too many keys are stored as -1, which the text above shows as Unknown.
    EXPECT_EQ(-1, CalibTrnsl(std::vector<int32_t>{4, 2, 1}, nominal).Scope);
    // A query made without arguments is in range mode too, but with scope Domain and all positions
    // zero.
    EXPECT_EQ("RangeNotScopeMode=1, ScopeKeys=(), CalibTrnsl.Scope=Domain, XYZ_Nom=(X=0, Y=0, Z=0), "
              "AllowScopeLevelFallB.=0, UseRobotSimul.=0, ScopeKeysAct=(), CalibTrnsl.ScopeAct=Unknown, IsCalib=0, "
              "XYZ_Calib=(X=0, Y=0, Z=0)",
              CalibTrnsl().toString());
}
} // namespace
