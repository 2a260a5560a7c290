/*
 * Checks how drive parameters are read, range-checked and written, for the base drive and the
 * theta drive side by side. Most tests build a JSON text, often the default text with one member
 * exchanged, pass it through ReadInto and compare the first error code or the resulting params.
 * The differences between the two types come down to the gear ratio limits and the type records.
 */
#include "CAVariant.h"
#include "ODFObject_PelkoDriveBase.h"
#include "ODFObject_PelkoThetaDrive.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The module's default text of a drive.
const std::string defaultDrive = R"({"driveparam":{"geartype":3,"gearratio":32.0,"turnsense":1,
    "refblocksetval":0.0,"scndblocksetval":0.0,"pathchecktolerance":1.5,"currentopma":2000,
    "currentinitma":1000,"speedopappunits":90.0,"speedinitappunits":10.0,"accelopappunits":360.0}})";

// The default text with the one member given in place of the default's member of that name.
std::string WithParameter(const std::string& member)
{
    // The key keeps its quotes and colon, so a name cannot match inside a longer one.
    const std::string key = member.substr(0, member.find(':') + 1);
    std::string text = defaultDrive;
    const size_t at = text.find(key);
    if (at == std::string::npos)
    {
        // The search starts at 1 to skip the outer brace, so the member lands first inside
        // "driveparam". This is the way for "idxsrchvltgfact", which the default text lacks.
        return text.insert(text.find('{', 1) + 1, member + ",");
    }
    // The old value is taken to end at the next comma or closing brace, which suits plain numbers
    // but not strings, lists or objects. With "gearratio":0.5 the piece "gearratio":32.0 is
    // replaced.
    return text.replace(at, text.find_first_of(",}", at) - at, member);
}

// Returns the first error code of the reader, 0 if there was no report. A text that fails to parse
// marks the test as failed but does not stop it.
int32_t ReadInto(ODFObject_PelkoDriveBase& drive, const std::string& text)
{
    ODF_JsonReader reader;
    EXPECT_TRUE((reader.AddPiece(text), reader.Parse())) << text;
    drive.PopulateFromJson(ODF_JsonNode(reader));
    return reader.firstErrorCode();
}
} // namespace

TEST(DriveParamsTest, TheDefaultTextIsReadByBothTypes)
{
    ODFObject_PelkoDriveBase drive("y", "", 1);
    ODFObject_PelkoThetaDrive theta("theta", "", 2);
    EXPECT_EQ(ReadInto(drive, defaultDrive), 0);
    EXPECT_EQ(ReadInto(theta, defaultDrive), 0);
    // The last value, 1.0, is not in the text; it is the default of idxsrchvltgfact.
    const DriveParams expected(3, 32.0, 1, 0.0, 0.0, 1.5, 2000, 1000, 90.0, 10.0, 360.0, 1.0);
    EXPECT_EQ(drive.params, expected);
    EXPECT_EQ(theta.params, expected);
}

TEST(DriveParamsTest, RangesPerType)
{
    struct Case
    {
        const char* member;
        int32_t baseCode;
        int32_t thetaCode;
    };
    // The types part at 0.5 and 100.5, which the theta drive alone reports. At 1001 the base
    // reports too, so it has a wider limit of its own. The values 0.9 and 100 pin the theta limits
    // as inclusive.
    const Case cases[] = {
        {R"("gearratio":0.5)", 0, 30516},     {R"("gearratio":0.9)", 0, 0},
        {R"("gearratio":100)", 0, 0},         {R"("gearratio":100.5)", 0, 30516},
        {R"("gearratio":1001)", 30516, 30516}, {R"("currentopma":50)", 30516, 30516},
        {R"("geartype":7)", 0, 0},            {R"("refblocksetval":-12.5)", 0, 0},
        {R"("turnsense":2)", 30516, 30516},   {R"("idxsrchvltgfact":1.6)", 30516, 30516},
    };
    // New drives for each case, so that no value carries over from the one before.
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.member);
        ODFObject_PelkoDriveBase drive("", "", 0);
        EXPECT_EQ(ReadInto(drive, WithParameter(each.member)), each.baseCode);
        ODFObject_PelkoThetaDrive theta("", "", 0);
        EXPECT_EQ(ReadInto(theta, WithParameter(each.member)), each.thetaCode);
    }
}

TEST(DriveParamsTest, TheThetaDriveChecksTheGearRatioItHoldsAlsoWhenTheTextGivesNone)
{
    struct Case
    {
        const char* text;
        const char* place;
    };
    const Case cases[] = {
        {R"({"driveparam":{"geartype":3}})", "{ driveparam: { gearratio: <MISSING_JSON_VALUE> } }"},
        {R"({"other":1})", "{ driveparam: <MISSING_JSON_VALUE> }"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.text);
        ODFObject_PelkoThetaDrive theta("", "", 0);
        // Set before reading: neither text gives a ratio, so 0.5 survives the read and falls below
        // 0.9.
        theta.params.gearratio = 0.5;
        ODF_JsonReader reader;
        reader.AddPiece(each.text);
        ASSERT_TRUE(reader.Parse());
        theta.PopulateFromJson(ODF_JsonNode(reader));
        // Stops the test here if there are no errors, because back() on an empty list is
        // undefined.
        ASSERT_FALSE(reader.errors().empty());
        // The last error is the one to look at, since the ratio is checked after the base class
        // has read its members and may have reported others. The place ends at the first level
        // that is missing, as the second case shows.
        EXPECT_EQ(reader.errors().back().text, "ERROR: invalid value (range [0.9, 100 ] ), at " + std::string(each.place));
    }
}

TEST(DriveParamsTest, AnAbsentVoltageFactorKeepsItsDefault)
{
    ODFObject_PelkoDriveBase drive("", "", 0);
    ReadInto(drive, defaultDrive);
    EXPECT_EQ(drive.params.idxsrchvltgfact, 1.0);
}

TEST(DriveParamsTest, WrittenAndReadBackTheTwelveValuesAreTheSame)
{
    ODFObject_PelkoThetaDrive theta("theta", "", 1);
    // The fractions are exact in binary, so the comparison after the round trip can ask for
    // equality.
    theta.params = DriveParams(3, 32.5, -1, -2.25, 4.5, 0.125, 2500, 300, 45.5, 12.25, 720.0, 0.75);
    CAVariant written;
    theta.ContributeToVariant(written);
    std::string text;
    written.ToJSON(text);
    // Names come out in upper case except for idxsrchvltgfact, and the read below shows that such
    // a text is accepted without an error.
    EXPECT_EQ(text, R"({"DRIVEPARAM":{"ACCELOPAPPUNITS":720,"CURRENTINITMA":300,"CURRENTOPMA":2500,)"
                    R"("GEARRATIO":32.5,"GEARTYPE":3,"PATHCHECKTOLERANCE":0.125,"REFBLOCKSETVAL":-2.25,)"
                    R"("SCNDBLOCKSETVAL":4.5,"SPEEDINITAPPUNITS":12.25,"SPEEDOPAPPUNITS":45.5,"TURNSENSE":-1,)"
                    R"("idxsrchvltgfact":0.75}})");
    ODFObject_PelkoThetaDrive copy("copy", "", 2);
    EXPECT_EQ(ReadInto(copy, text), 0);
    EXPECT_EQ(copy.params, theta.params);
}

TEST(DriveParamsTest, TypeRecords)
{
    EXPECT_EQ(ODFObject_PelkoDriveBase::typeDescriptor.typeName(), "[drivebase]");
    EXPECT_EQ(ODFObject_PelkoThetaDrive::typeDescriptor.typeName(), "thetadrive");
    EXPECT_EQ(ODFObject_PelkoThetaDrive::typeDescriptor.jsonKey(), "driveparams");
    std::unique_ptr<ODFObject_TypeBase> theta(ODFObject_PelkoThetaDrive::typeDescriptor.factory()("t", "", 1));
    // The relation holds upwards only: a theta drive is a base drive, but not the other way round.
    EXPECT_TRUE(theta->isKindOf(ODFObject_PelkoDriveBase::classId()));
    std::unique_ptr<ODFObject_TypeBase> base(ODFObject_PelkoDriveBase::typeDescriptor.factory()("b", "", 1));
    EXPECT_FALSE(base->isKindOf(ODFObject_PelkoThetaDrive::classId()));
    std::unique_ptr<ODFObject_TypeBase> clone(theta->Clone());
    // Compares addresses: a clone made through the base pointer must return the theta drive's own
    // descriptor.
    EXPECT_EQ(&clone->GetTypeDescriptor(), &ODFObject_PelkoThetaDrive::typeDescriptor);
}
