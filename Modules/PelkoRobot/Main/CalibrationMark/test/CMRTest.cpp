#include "CMR.h"
#include "CalibNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct NameCase
{
    const char* (*name)(int32_t);
    int32_t value;
    std::string text;
};

TEST(CalibNamesTest, ScopeLevelsStatesAndUpdateResults)
{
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
        SCOPED_TRACE(c.text + " " + std::to_string(c.value));
        EXPECT_EQ(c.text, c.name(c.value));
    }
    EXPECT_EQ("", calibKeysText({}));
    EXPECT_EQ("3, -1, 12", calibKeysText({3, -1, 12}));
}

// The record prints its positions in millimetres, the measured ones at the nominal height, each line led
// by the prefix.
TEST(CMRTest, TextOfAMeasuredMarkInMillimetres)
{
    CMR mark;
    mark.scopeLevel = 2;
    mark.scopeKeys = {1, 2};
    mark.markId = 307;
    mark.stamp = 5;
    mark.calibrationState = CMR::CALIBRATED;
    mark.nominalX = -120000.5;
    mark.nominalY = 320000.0;
    mark.nominalHeight_mm = -35.5;
    mark.radius_mm = 1.5;
    mark.ech = true;
    mark.quality = 90;
    mark.weight = 0.5;
    mark.robotY = 1500.75;
    mark.robotTheta = 271.5;
    mark.measuredX = -119990.0;
    mark.measuredY = 320010.0;
    mark.measuredMeanX = -119995.0;
    mark.measuredMeanY = 320005.0;
    mark.rmsScanDev = 0.25;
    EXPECT_EQ("> CMR: SL=Domain,SK=(1, 2),PID=307,S=5,CS=ok\n"
              ">  XYZ_Nom=(X=-120.001, Y=320, Z=-35.5),RN=1.5,ECH=1,EAP=0,Q=90,W=0.5\n"
              ">  YTZ_Act=PhysPosYTZ(1500.75um, 271.5deg, 0um, POSE_YT_SPECIFIC, POSE_UNKNOWN),"
              "XYZ_Act=(X=-119.99, Y=320.01, Z=-35.5),XYZ_ActMean=(X=-119.995, Y=320.005, Z=-35.5),RMSScanDev=0.25",
              mark.toString("> "));
}

TEST(CMRTest, DefaultRecordBelongsToNoScope)
{
    EXPECT_EQ("CMR: SL=Unknown,SK=(),PID=0,S=0,CS=NONE\n"
              " XYZ_Nom=(X=0, Y=0, Z=0),RN=0,ECH=0,EAP=0,Q=100,W=1\n"
              " YTZ_Act=PhysPosYTZ(0um, 0deg, 0um, POSE_YT_SPECIFIC, POSE_UNKNOWN),XYZ_Act=(X=0, Y=0, Z=0),"
              "XYZ_ActMean=(X=0, Y=0, Z=0),RMSScanDev=0",
              CMR().toString());
}
} // namespace
