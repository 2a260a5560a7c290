/*
 * Checks how the robot calibration record is read from JSON, which values it refuses, and what it
 * writes. Read wraps the members under test in a complete document, parses it and populates the
 * record; Mark and Marks do the same completing for single marks and lists. Errors collect in the
 * reader, not in the record, so the tests look at both. The round trip goes from record to variant
 * to a second record, and the JSON text is checked separately.
 */
#include "CAVariant.h"
#include "CompletedDefinition.h"
#include "ODFObject_PelkoRobotCalib.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
std::unique_ptr<ODF_JsonReader> Read(ODFObject_PelkoRobotCalib& calib, const std::string& body)
{
    auto reader = std::make_unique<ODF_JsonReader>();
    // The filled-in rtp radius is 150000 because 0 would be out of range and add an error to each
    // case that is about something else.
    const std::string text =
        R"({"robotcalib":{)" +
        CompletedMembers(body, {{"secsince1970", "0"},
                                {"clsdhsng", "0"},
                                {"cmrs", "[]"},
                                {"cmrsap", "[]"},
                                {"rtp", R"({"theta":0,"radius":150000})"},
                                {"rcp", R"({"theta":0,"radius":0})"}}) +
        "}}";
    reader->AddPiece(text);
    EXPECT_TRUE(reader->Parse()) << text;
    calib.PopulateFromJson(ODF_JsonNode(*reader));
    // The reader is handed back because the errors found while populating are recorded in it.
    return reader;
}

// A mark of the given members, completed by the required members that they lack.
std::string Mark(const std::string& members)
{
    // z_nom is optional and not filled in here, so a mark lacks it unless the test gives it.
    return "{" +
           CompletedMembers(members, {{"pid", "0"},
                                      {"xy_nom", "[0,0]"},
                                      {"yt", "[0,0]"},
                                      {"xy", "[0,0]"},
                                      {"iscal", "0"},
                                      {"ech", "0"},
                                      {"eap", "0"}}) +
           "}";
}

std::string Marks(int count)
{
    std::string list;
    for (int i = 0; i < count; ++i)
    {
        list += (i > 0 ? "," : "") + Mark(R"("pid":)" + std::to_string(i));
    }
    return "[" + list + "]";
}
} // namespace

TEST(RobotCalibTest, AMarkWithoutNominalHeightGetsTheDefaultHeight)
{
    ODFObject_PelkoRobotCalib calib("calib", "", 1);
    const auto reader = Read(calib, R"("cmrs":[)" + Mark(R"("pid":4,"xy_nom":[1000,2000])") + "," + Mark(R"("pid":5,"z_nom":-35)") + "]");
    EXPECT_FALSE(reader->HasErrors());
    ASSERT_EQ(calib.cmrs.size(), 2u);
    EXPECT_EQ(calib.cmrs[0].PID, 4);
    // x and y are kept in micrometres, z in millimetres; the record holds millimetres.
    EXPECT_EQ(calib.cmrs[0].XYZ_Nom, Vector3(1.0, 2.0, -28.6));
    // The height is held twice, in millimetres for x, y, z and in micrometres for the robot
    // position: -28.6 becomes -28600. It comes from the nominal height, as yt carries only two
    // values.
    EXPECT_DOUBLE_EQ(calib.cmrs[0].YTZ_Act.z, -28600.0);
    EXPECT_EQ(calib.cmrs[0].CS, CS_NONE);
    EXPECT_DOUBLE_EQ(calib.cmrs[1].XYZ_Nom.Z, -35.0);
    EXPECT_DOUBLE_EQ(calib.cmrs[1].YTZ_Act.z, -35000.0);
}

TEST(RobotCalibTest, SizesAndRangesAreChecked)
{
    struct Case
    {
        const char* name;
        std::string body;
        int32_t code;
    };
    // Pairs around a limit show which side is accepted: 20 marks pass and 21 do not, radius 100000
    // passes and 99999 does not. Code 0 means no error; 30514 comes with the overlong list, 30516
    // with numbers outside their range and 30515 with a number in place of a text.
    const Case cases[] = {
        {"20 marks", R"("cmrs":)" + Marks(20), 0},
        {"21 marks", R"("cmrs":)" + Marks(21), 30514},
        {"rtp radius 99999", R"("rtp":{"theta":0,"radius":99999})", 30516},
        {"rtp radius 100000", R"("rtp":{"theta":-10,"radius":100000})", 0},
        {"rcp radius 0", R"("rcp":{"theta":10,"radius":0})", 0},
        {"rcp theta 11", R"("rcp":{"theta":11,"radius":0})", 30516},
        {"mark y below range", R"("cmrsap":[)" + Mark(R"("xy":[0,-50001])") + "]", 30516},
        {"theta of the robot", R"("cmrs":[)" + Mark(R"("yt":[323200,371.5])") + "]", 30516},
        {"negative mark id", R"("cmrs":[)" + Mark(R"("pid":-1)") + "]", 30516},
        {"a text for the date", R"("datetime":5)", 30515},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ODFObject_PelkoRobotCalib calib("", "", 0);
        const auto reader = Read(calib, each.body);
        EXPECT_EQ(reader->firstErrorCode(), each.code);
        // One bad value must not cause follow-on errors.
        EXPECT_LE(reader->errors().size(), 1u);
    }
    ODFObject_PelkoRobotCalib calib("", "", 0);
    Read(calib, R"("cmrs":)" + Marks(21));
    // A list that is too long is dropped as a whole, not cut to its first 20 marks.
    EXPECT_TRUE(calib.cmrs.empty());
}

TEST(RobotCalibTest, AnyNonZeroCalibrationStateIsCalibratedAndWrittenAsOne)
{
    ODFObject_PelkoRobotCalib calib("", "", 0);
    Read(calib, R"("cmrs":[)" + Mark(R"("iscal":5,"ech":3,"eap":0)") + R"(],"clsdhsng":7)");
    ASSERT_EQ(calib.cmrs.size(), 1u);
    // The 5 itself is not kept, which is why the state is written back as 1.
    EXPECT_EQ(calib.cmrs[0].CS, CS_OK);
    EXPECT_TRUE(calib.cmrs[0].ECH);
    EXPECT_FALSE(calib.cmrs[0].EAP);
    EXPECT_TRUE(calib.closedHousing);
    CAVariant written;
    calib.ContributeToVariant(written);
    const CAVariant& mark = written.Find("ROBOTCALIB").Find("CMRS").At(0);
    EXPECT_EQ(mark.Find("ISCAL").GetInt(), 1);
    EXPECT_EQ(mark.Find("ECH").GetInt(), 1);
    EXPECT_EQ(mark.Find("EAP").GetInt(), 0);
    EXPECT_TRUE(mark.HasMember("z_nom"));
    EXPECT_EQ(written.Find("ROBOTCALIB").Find("CLSDHSNG").GetInt(), 1);
}

TEST(RobotCalibTest, WrittenAndReadBackTheRecordIsTheSame)
{
    ODFObject_PelkoRobotCalib calib("calib", "", 1);
    // Above 2147483647, so the value survives only if no step passes it through a signed 32-bit
    // integer.
    calib.secsince1970 = 4000000000u;
    calib.datetime = "2026-12-31 21:00:00";
    calib.closedHousing = true;
    // Only what is kept: the means are the measured positions, the robot's z the nominal height.
    CMR mark;
    mark.PID = 17;
    mark.XYZ_Nom = Vector3(-120.5, 320.25, -35.5);
    mark.YTZ_Act = PhysPosYTZ(1500.75, 271.5, -35500.0);
    mark.YTZ_ActMean = mark.YTZ_Act;
    mark.XYZ_Act = Vector3(-119.875, 320.5, -35.5);
    mark.XYZ_ActMean = mark.XYZ_Act;
    mark.CS = CS_OK;
    mark.ECH = true;
    CMR unmeasured;
    unmeasured.CS = CS_NONE;
    // Reading derives all five heights from the nominal one, so they must agree here or the
    // comparison of the marks fails.
    unmeasured.XYZ_Nom.Z = unmeasured.XYZ_Act.Z = unmeasured.XYZ_ActMean.Z = -28.6;
    unmeasured.YTZ_Act.z = unmeasured.YTZ_ActMean.z = -28600.0;
    calib.cmrs = {mark, unmeasured};
    calib.cmrsAp = {mark};
    calib.rtpTheta = -2.5;
    calib.rtpRadius = 150000.5;
    calib.rcpTheta = 3.25;
    calib.rcpRadius = -1200.5;

    CAVariant written;
    calib.ContributeToVariant(written);
    ODF_JsonReader reader;
    // The variant is handed over directly, without text. Its keys are mostly upper case while the
    // other tests feed lower case, so reading has to accept both.
    reader.SetRoot(written);
    ODFObject_PelkoRobotCalib copy("copy", "", 2);
    copy.PopulateFromJson(ODF_JsonNode(reader));
    // The message is evaluated only on failure, so errors()[0] is not touched when the list is
    // empty.
    EXPECT_FALSE(reader.HasErrors()) << reader.errors()[0].text;
    EXPECT_EQ(copy.secsince1970, calib.secsince1970);
    EXPECT_EQ(copy.datetime, calib.datetime);
    EXPECT_EQ(copy.closedHousing, calib.closedHousing);
    EXPECT_EQ(copy.cmrs, calib.cmrs);
    EXPECT_EQ(copy.cmrsAp, calib.cmrsAp);
    EXPECT_EQ(copy.rtpTheta, calib.rtpTheta);
    EXPECT_EQ(copy.rtpRadius, calib.rtpRadius);
    EXPECT_EQ(copy.rcpTheta, calib.rcpTheta);
    EXPECT_EQ(copy.rcpRadius, calib.rcpRadius);

    std::string text;
    written.ToJSON(text);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test and fixes the order of the keys.
    EXPECT_EQ(text.rfind(R"({"ROBOTCALIB":{"CLSDHSNG":1,"CMRS":[{"EAP":0,"ECH":1,"ISCAL":1,"PID":17,)", 0), 0u) << text;
    EXPECT_NE(text.find(R"("XY_NOM":[-120500,320250])"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("datetime":"2026-12-31 21:00:00")"), std::string::npos);
    EXPECT_NE(text.find(R"("SECSINCE1970":4000000000)"), std::string::npos);
}

TEST(RobotCalibTest, TypeRecord)
{
    EXPECT_EQ(ODFObject_PelkoRobotCalib::typeDescriptor.typeName(), "robotcalib");
    EXPECT_EQ(ODFObject_PelkoRobotCalib::typeDescriptor.jsonKey(), "robotcalib");
    // The factory returns a raw pointer that the caller has to delete, and so does Clone below.
    std::unique_ptr<ODFObject_TypeBase> made(ODFObject_PelkoRobotCalib::typeDescriptor.factory()("c", "", 1));
    ASSERT_NE(signalCast<ODFObject_PelkoRobotCalib>(made.get()), nullptr);
    std::unique_ptr<ODFObject_TypeBase> clone(made->Clone());
    ASSERT_NE(signalCast<ODFObject_PelkoRobotCalib>(clone.get()), nullptr);
    std::vector<int32_t> values{1};
    EXPECT_EQ(clone->TestInterface(1000, values), 30571);
}
