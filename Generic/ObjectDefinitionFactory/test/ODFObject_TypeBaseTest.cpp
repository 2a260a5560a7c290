#include "CAVariant.h"
#include "ODFObject_Plate.h"
#include "ODF_JsonKey.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "ODF_KeyValuePair.h"
#include "ODF_LocationAddress.h"
#include "ODF_TypeDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ODFObject_TypeBaseTest, DescriptorsKeepTheirNamesLowerCased)
{
    const ODF_TypeDescriptor descriptor("P5120FunctionalRack", "Q4MSamplerBimzelRack", nullptr);
    EXPECT_EQ(descriptor.typeName(), "p5120functionalrack");
    EXPECT_EQ(descriptor.jsonKey(), "q4msamplerbimzelrack");
}

TEST(ODFObject_TypeBaseTest, ThePlateTypeMakesObjectsOfItsClassWithTheirIdentity)
{
    const ODF_TypeDescriptor& descriptor = ODFObject_Plate::typeDescriptor;
    EXPECT_EQ(descriptor.typeName(), "plate");
    std::unique_ptr<ODFObject_TypeBase> object(descriptor.factory()("MyPlate", "cookie", 12));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->identity().GetNameKey(), "MyPlate");
    EXPECT_EQ(object->identity().GetUserCookie(), "cookie");
    EXPECT_EQ(object->identity().GetObjectNumber(), 12u);
    EXPECT_EQ(object->identity().GetVolumeIndex(), 0u);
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
    const ODF_JsonKey required("trayspan", false);
    const ODF_JsonKey optional("extensionLo", true);
    CAVariant object;
    ODF_KeyValuePair(required, CAVariant(1)).AddTo(object);
    ODF_KeyValuePair(optional, ODF_Vector2D{-54.0, 0.5}.ToVariant()).AddTo(object);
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
    address.plate.indexAddressed = true;
    EXPECT_EQ(address.ToString(), "T=1,R=2,U=1,IA=17");
}
