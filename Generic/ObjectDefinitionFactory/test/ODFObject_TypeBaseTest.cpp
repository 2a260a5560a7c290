/*
 * Checks what plate types and DVDH value sets share as objects: type descriptors, identity,
 * cloning, key spelling, checksum and trace output. A descriptor supplies names and a factory, the
 * factory makes an object with its identity, and reading a definition then completes that identity
 * and fills the content. Several tests compare descriptor addresses, so each type must keep
 * returning its one static descriptor.
 */
#include "CAVariant.h"
#include "FileSystemForcedLines.h"
#include "ODFObject_PlateBase.h"
#include "ODFObject_PlateBase_DVDHSetValues.h"
#include "ODFObject_Plate_DVDHSetValues.h"
#include "ODFObject_SBSPlate.h"
#include "ODF_BuiltInPlates.h"
#include "ODFObject_Plate.h"
#include "ODF_JsonKey.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "ODF_KeyValuePair.h"
#include "ODF_LocationAddress.h"
#include "ODF_TypeDescriptor.h"
#include "SignalType.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ODFObject_TypeBaseTest, DescriptorsKeepTheirNamesLowerCased)
{
    // The factory argument may be null here because only the names are read.
    const ODF_TypeDescriptor descriptor("P5120FunctionalRack", "Q4MSamplerBimzelRack", nullptr);
    EXPECT_EQ(descriptor.typeName(), "p5120functionalrack");
    EXPECT_EQ(descriptor.jsonKey(), "q4msamplerbimzelrack");
}

TEST(ODFObject_TypeBaseTest, ThePlateTypeMakesObjectsOfItsClassWithTheirIdentity)
{
    const ODF_TypeDescriptor& descriptor = ODFObject_Plate::typeDescriptor;
    EXPECT_EQ(descriptor.typeName(), "plate");
    // The factory and Clone() return raw pointers that the caller owns, hence the unique_ptr
    // around each result.
    std::unique_ptr<ODFObject_TypeBase> object(descriptor.factory()("MyPlate", "cookie", 12));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->identity().GetNameKey(), "MyPlate");
    EXPECT_EQ(object->identity().GetUserCookie(), "cookie");
    EXPECT_EQ(object->identity().GetObjectNumber(), 12u);
    EXPECT_EQ(object->identity().GetVolumeIndex(), 0u);
    // The type name stays empty on a newly made object; it is set when a definition is read.
    EXPECT_EQ(object->identity().GetTypeName(), "");
    EXPECT_TRUE(object->isKindOf(ODFObject_Plate::classId()));
    EXPECT_TRUE(object->isKindOf(ODFObject_TypeBase::classId()));
    EXPECT_EQ(&object->GetTypeDescriptor(), &descriptor);
    std::vector<int32_t> values{1, 2};
    EXPECT_EQ(object->TestInterface(42, values), ODFObject_TypeBase::TEST_NOT_IMPLEMENTED);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2}));
}

TEST(ODFObject_TypeBaseTest, MembersAreWrittenUnderTheKeysStoredText)
{
    // The flag decides the spelling on output: false gives an upper-case key and true a lower-case
    // one, whatever case was passed in.
    const ODF_JsonKey required("trayspan", false);
    const ODF_JsonKey optional("extensionLo", true);
    CAVariant object;
    ODF_KeyValuePair(required, CAVariant(1)).AddTo(object);
    ODF_KeyValuePair(optional, ODF_Vector2D{-54.0, 0.5}.ToVariant()).AddTo(object);
    // Adding a key that is already present changes nothing: the first value, 1, is what the text
    // shows.
    ODF_KeyValuePair(required, CAVariant(2)).AddTo(object);
    std::string text;
    object.ToJSON(text);
    EXPECT_EQ(text, R"({"TRAYSPAN":1,"extensionlo":[-54,0.5]})");
}

TEST(ODFObject_TypeBaseTest, LocationAddressText)
{
    ODF_LocationAddress address;
    EXPECT_EQ(address.ToString(), "T=0,R=0,U=0,R=0,C=0");
    address.tray = 1;
    address.rack = 2;
    address.plate.unit = 1;
    address.plate.indexAddress = 17;
    // This flag selects the tail of the text: IA with the index address when set, R and C
    // otherwise.
    address.plate.indexAddressed = true;
    EXPECT_EQ(address.ToString(), "T=1,R=2,U=1,IA=17");
}

TEST(ODFObject_TypeBaseTest, TheTypeRecordsOfThePlateTypes)
{
    struct Case
    {
        // A reference and not a copy, because the loop compares the descriptor's address with the
        // one the object returns.
        const ODF_TypeDescriptor& descriptor;
        const char* typeName;
        const char* jsonKey;
        uint32_t classId;
        const char* record;
    };
    // The three plate types share the key "plate", so the key alone does not tell them apart. For
    // the value sets the descriptor's key is platedvdhsetvalues, while their definition text uses
    // platedvdh.
    const Case cases[] = {
        {ODFObject_PlateBase::typeDescriptor, "platebase", "plate", ODFObject_PlateBase::classId(),
         "ODFObject_PlateBase"},
        {ODFObject_Plate::typeDescriptor, "plate", "plate", ODFObject_Plate::classId(), "ODFObject_Plate"},
        {ODFObject_SBSPlate::typeDescriptor, "sbsplate", "plate", ODFObject_SBSPlate::classId(), "ODFObject_SBSPlate"},
        {ODFObject_PlateBase_DVDHSetValues::typeDescriptor, "platebasedvdhsetvalues", "platedvdhsetvalues",
         ODFObject_PlateBase_DVDHSetValues::classId(), "ODFObject_PlateBase_DVDHSetValues"},
        {ODFObject_Plate_DVDHSetValues::typeDescriptor, "platedvdhsetvalues", "platedvdhsetvalues",
         ODFObject_Plate_DVDHSetValues::classId(), "ODFObject_Plate_DVDHSetValues"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.typeName);
        EXPECT_EQ(each.descriptor.typeName(), each.typeName);
        EXPECT_EQ(each.descriptor.jsonKey(), each.jsonKey);
        std::unique_ptr<ODFObject_TypeBase> made(each.descriptor.factory()("n", "c", 1));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(&made->GetTypeDescriptor(), &each.descriptor);
        EXPECT_EQ(made->getType().getClassId(), each.classId);
        EXPECT_STREQ(made->getType().getName(), each.record);
        EXPECT_TRUE(made->isKindOf(ODFObject_TypeBase::classId()));
        std::unique_ptr<ODFObject_TypeBase> clone(made->Clone());
        // The clone must have the class of the object itself; a copy cut down to a base class
        // would return another descriptor.
        EXPECT_EQ(&clone->GetTypeDescriptor(), &each.descriptor);
    }
    const ODFObject_SBSPlate sbs("", "", 0);
    EXPECT_TRUE(sbs.isKindOf(ODFObject_Plate::classId()));
    EXPECT_TRUE(sbs.isKindOf(ODFObject_PlateBase::classId()));
    // Kinship runs from derived to base only: an SBS plate is a plate, but a plain plate is not an
    // SBS plate.
    EXPECT_FALSE(ODFObject_Plate("", "", 0).isKindOf(ODFObject_SBSPlate::classId()));
    EXPECT_FALSE(sbs.isKindOf(ODFObject_PlateBase_DVDHSetValues::classId()));
}

TEST(ODFObject_TypeBaseTest, ADefinitionIsReadThroughOneRootNode)
{
    ODF_JsonReader reader;
    const std::string plate = ODF_BuiltInPlates().front().definition;
    // This piece ends with a comma inside an open object, and substr(1) removes the opening brace
    // of the plate text, so the two pieces join into one JSON object with .keys and plate side by
    // side.
    reader.AddPiece(R"({".keys":{"namekey":"Mine","typename":"PLATE","usercookie":"from text"},)");
    reader.AddPiece(plate.substr(1));
    ASSERT_TRUE(reader.Parse());
    ODFObject_SBSPlate object("Mine", "factory cookie", 9);
    {
        const ODF_JsonNode root(reader);
        // The identity is taken from the root first, then passed on with that same root for the
        // content.
        const ODF_ObjectIdentity identity = ODF_ObjectIdentity::FromJson(root);
        object.PopulateFromDefinition(root, identity);
    }
    EXPECT_FALSE(reader.HasErrors()) << reader.errors()[0].text;
    EXPECT_FALSE(reader.HasWarnings()) << reader.warnings()[0].text;
    // The object's own type name replaces the PLATE given in the text, and the cookie from the
    // text replaces the factory's. The text holds no object number, so 9 remains.
    EXPECT_EQ(object.identity().GetTypeName(), "sbsplate");
    EXPECT_EQ(object.identity().GetUserCookie(), "from text");
    EXPECT_EQ(object.identity().GetObjectNumber(), 9u);
    EXPECT_EQ(object.GetGridIndexes(), (std::vector<int32_t>{1}));

    // The checksum is the database's, over the class's own data; copies carry it.
    CAVariant own;
    object.ContributeToVariant(own);
    // The caller sets the checksum, computed from the class's own data without .KEYS. The whole
    // variant includes .KEYS and therefore gives a different sum.
    object.SetChecksum(own.Checksum(0));
    std::unique_ptr<ODFObject_TypeBase> copy(object.Clone());
    EXPECT_EQ(copy->checksum(), own.Checksum(0));
    CAVariant whole;
    object.ToVariant(whole);
    EXPECT_NE(whole.Checksum(0), own.Checksum(0));
    EXPECT_TRUE(whole.HasMember(".KEYS"));
    EXPECT_TRUE(whole.HasMember("PLATE"));
    // The volume name is stored in lower case, as the dbvolume member below shows.
    object.SetVolume("Default", 1);
    EXPECT_EQ(object.ToJSONLines(), (std::vector<std::string>{object.ToJSONText()}));
    // With start position 0, rfind can match only at the beginning, so a result of 0 means that
    // the text starts with this prefix.
    EXPECT_EQ(object.ToJSONText().rfind(R"({".KEYS":{"NAMEKEY":"Mine","TYPENAME":"sbsplate","dbvolume":"default",)"
                                        R"("objectid":9,"usercookie":"from text"},"PLATE":{"GRIDS":[{)",
                                        0),
              0u)
        << object.ToJSONText();
}

TEST(ODFObject_TypeBaseTest, DebugPrintAndTheBaseTestAnswerAreTraced)
{
    // Has to exist before DebugPrint() runs, since it collects the forced trace lines compared at
    // the end.
    FileSystemForcedLines forced;
    ODFObject_Plate_DVDHSetValues set("d", "", 5);
    set.DebugPrint();
    std::vector<int32_t> values{1, 2, 3};
    EXPECT_EQ(set.TestInterface(1000, values), 30571);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3}));
    // The JSON text is split over two trace lines, after .KEYS, and the quote marks around the
    // parts belong to the expected output. No definition was read, so type name and grid list are
    // empty.
    EXPECT_EQ(forced.Get(),
              (std::vector<std::string>{
                  "ODFObject_TypeBase:DebugPrint()", "created JSONText:",
                  R"(  ''{".KEYS":{"NAMEKEY":"d","TYPENAME":"","dbvolume":"","objectid":5,"usercookie":""},''')",
                  R"(  '"PLATEDVDH":{"GRIDSDVDH":[]}}'')",
                  " TestInterface() not yet implemented for 'platedvdhsetvalues'."}));
}
