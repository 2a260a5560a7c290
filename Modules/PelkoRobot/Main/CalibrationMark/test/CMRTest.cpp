/*
 * Checks the texts of the calibration codes and of a single mark record. The marks are filled
 * field by field, without the measuring calls, so their stamps stay at 0 and the expected text is
 * fixed.
 */
#include "CMR.h"
#include "CalibNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct NameCase
{
    // Points to the function under test, so one table covers three functions of the same
    // signature.
    const char* (*name)(int32_t);
    int32_t value;
    std::string text;
};

TEST(CalibNamesTest, ScopeLevelsStatesAndUpdateResults)
{
    // Each function is also asked for the number after its last name, and 3 is a gap inside the
    // update results.
    const std::vector<NameCase> cases = {
        {calibScopeLevelName, 0, "Global"},         {calibScopeLevelName, 1, "Base"},
        {calibScopeLevelName, 2, "Domain"},         {calibScopeLevelName, -1, "Unknown"},
        {calibScopeLevelName, 3, "Unknown"},        {calibStateName, 0, "UNKNOWN"},
        {calibStateName, 1, "NONE"},                {calibStateName, 2, "ok"},
        {calibStateName, 3, "UNKNOWN"},             {calibUpdateResultName, 0, "UNKNOWN"},
        {calibUpdateResultName, 1, "update_ok"},    {calibUpdateResultName, 2, "not_modified"},
        {calibUpdateResultName, 3, "UNKNOWN"},      {calibUpdateResultName, 4, "ERROR"},
        {calibUpdateResultName, 5, "TOOLESSPOINTS"}, {calibUpdateResultName, 6, "DEVIATIONTOOLARGE"},
        {calibUpdateResultName, 7, "POINTSSINGULAR"}, {calibUpdateResultName, 8, "UNKNOWN"},
    };
    for (const NameCase& c : cases)
    {
        // The number is in the trace because UNKNOWN is expected for several values.
        SCOPED_TRACE(c.text + " " + std::to_string(c.value));
        EXPECT_EQ(c.text, c.name(c.value));
    }
    EXPECT_EQ("", calibKeysText({}));
    EXPECT_EQ("3, -1, 12", calibKeysText({3, -1, 12}));
}

// Every line is led by the prefix; positions print in millimetres, the robot position in its own units.
TEST(CMRTest, TextOfAMeasuredMark)
{
    CMR mark;
    mark.SL = 2;
    mark.SK = {1, 2};
    mark.PID = 307;
    mark.CS = CS_OK;
    // The fourth decimal is beyond the printed digits: -120.0005 appears as -120.001.
    mark.XYZ_Nom = Vector3(-120.0005, 320.0, -35.5);
    mark.RN = 1.5;
    mark.ECH = true;
    mark.Q = 90;
    mark.W = 0.5;
    // The position is given without z, which prints as 0um.
    mark.YTZ_Act = PhysPosYTZ(1500.75, 271.5);
    mark.XYZ_Act = Vector3(-119.99, 320.01, -35.5);
    mark.XYZ_ActMean = Vector3(-119.995, 320.005, -35.5);
    mark.RMSScanDev = 0.25;
    EXPECT_EQ("> CMR: SL=Domain,SK=(1, 2),PID=307,S=0,CS=ok\n"
              ">  XYZ_Nom=(X=-120.001, Y=320, Z=-35.5),RN=1.5,ECH=1,EAP=0,Q=90,W=0.5\n"
              ">  YTZ_Act=PhysPosYTZ(1500.75um, 271.5deg, 0um, POSE_YT_SPECIFIC, POSE_UNKNOWN),"
              "XYZ_Act=(X=-119.99, Y=320.01, Z=-35.5),XYZ_ActMean=(X=-119.995, Y=320.005, Z=-35.5),RMSScanDev=0.25",
              mark.toString("> "));
    // These weights are still at their defaults: the W of 0.5 set above does not reach them.
    EXPECT_EQ(", Weight_Dir0=(X=1, Y=0, Z=0), Weight0=1, Weight1=1", mark.weightsText());
}

TEST(CMRTest, DefaultRecordBelongsToNoScope)
{
    // An unset level prints as Unknown, not as Global, so it is not 0; Q and W start at 100 and 1.
    EXPECT_EQ("CMR: SL=Unknown,SK=(),PID=0,S=0,CS=UNKNOWN\n"
              " XYZ_Nom=(X=0, Y=0, Z=0),RN=0,ECH=0,EAP=0,Q=100,W=1\n"
              " YTZ_Act=PhysPosYTZ(0um, 0deg, 0um, POSE_YT_SPECIFIC, POSE_UNKNOWN),XYZ_Act=(X=0, Y=0, Z=0),"
              "XYZ_ActMean=(X=0, Y=0, Z=0),RMSScanDev=0",
              CMR().toString());
}
} // namespace
