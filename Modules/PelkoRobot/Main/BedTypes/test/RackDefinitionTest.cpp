/*
 * Checks the rack types that share one JSON definition: a footprint, a list of locations and a
 * list of reference marks. RackText completes a partial body to a full definition, Read fills a
 * rack from it and returns the reader with the reports, and the tests compare both. What differs
 * between the types is tested side by side, such as whether the footprint is computed or taken as
 * given and whether the marks may be missing. The remaining tests send commands through a rack to
 * a plate, write and reread a definition, and copy racks. Many expected values depend on the
 * shared texts below, so a change to one of those affects several tests.
 */
#include "CAVariant.h"
#include "CompletedDefinition.h"
#include "ODFObject_PelkoFunctionalRack.h"
#include "ODFObject_PelkoRack.h"
#include "ODFObject_PelkoWashPort.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "PlateLoadingLocation.h"
#include "PlateLocation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A tube plate of two columns of ten tubes.
const std::string tubePlate =
    R"("plate":{"length":80,"width":190,"grids":[{"grid_idx":1,"grid_type":1,"grid_num_points":[2,10],
       "grid_offset":[20,10],"grid_distance":[40,18],"isindexaddressed":0,"depth":40,"volume":1500,
       "diameter":[8.2,8.2],"isrectangular":0,"wellbsf":1,"grid_height":45}]})";

// A tube rack of one container position: one plate place and three reference marks.
const std::string defaultRack = R"({"q4msamplerbimzelrack":{"trayspan":1,"rackspan":1,
  "locations":[{"location_idx":1,"offset":[-40.5,-96.2],"zoffset":-40.0,"rotation":2,)" +
                                tubePlate + R"(}],
  "refmarks":[{"pos":[0,-95],"radius":4.0},{"pos":[-32,95],"radius":4.0},{"pos":[32,95],"radius":4.0}]}})";

// Reads a definition text into the rack; answers the reader with its reports.
std::unique_ptr<ODF_JsonReader> Read(ODFObject_PelkoRackBase& rack, const std::string& text)
{
    // The reference to the base class lets one helper read every rack type used here, while the
    // object's own type still decides on footprint and marks.
    auto reader = std::make_unique<ODF_JsonReader>();
    reader->AddPiece(text);
    EXPECT_TRUE(reader->Parse()) << text;
    rack.PopulateFromJson(ODF_JsonNode(*reader));
    return reader;
}

// A location of that index with the base members, then the given ones.
std::string Location(int index, const std::string& members)
{
    // The given members are plain JSON members without outer braces, like tubePlate. They decide
    // which kind of location is read.
    return R"({"location_idx":)" + std::to_string(index) + R"(,"offset":[0,0],"zoffset":0,"rotation":1,)" +
           members + "}";
}

// Index 2 leaves 1 free for a plate place in the same rack. RackText uses this text only when a
// test calls it, after start-up has filled it.
const std::string loadingPlace = Location(2, R"("plateloadinglocation":{"maxheight":50})");

// A rack definition of the given members, completed by the required members that the body lacks.
std::string RackText(const std::string& body)
{
    // The default marks at y -95 and 95 fit the footprint of a rack with both spans 1, which
    // reaches from -105 to 105, so they raise no report of their own there.
    return R"({"q4msamplerbimzelrack":{)" +
           CompletedMembers(body, {{"trayspan", "1"},
                                   {"rackspan", "1"},
                                   {"locations", "[" + loadingPlace + "]"},
                                   {"refmarks", R"([{"pos":[0,-95],"radius":4},{"pos":[0,95],"radius":4}])"}}) +
           "}}";
}
} // namespace

TEST(RackDefinitionTest, TheDefaultRackTakesItsFootprintFromItsSpans)
{
    ODFObject_PelkoRack rack("rack", "", 1);
    const auto reader = Read(rack, defaultRack);
    EXPECT_FALSE(reader->HasErrors()) << reader->errors()[0].text;
    // The text gives no extension. The lower corner is fixed, and the upper one is (trayspan - 1)
    // * 110 + 54 by (rackspan - 1) * 220 + 105, which is 54 by 105 for spans of 1.
    EXPECT_EQ(rack.extensionlo, (ODF_Vector2D{-54, -105}));
    EXPECT_EQ(rack.extensionhi, (ODF_Vector2D{54, 105}));
    ASSERT_EQ(rack.refmarkPositions.size(), 3u);
    EXPECT_EQ(rack.refmarkPositions[0], (ODF_Vector2D{0, -95}));
    EXPECT_EQ(rack.refmarkRadii, (std::vector<double>{4.0, 4.0, 4.0}));
    // The definition holds no height for the marks. It comes with the rack type; the wash port has
    // -7.7.
    EXPECT_EQ(rack.refmarkHeight, -28.6);
    const PlateLocation* place = rack.findPlateLocation(1);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->offset, (ODF_Vector2D{-40.5, -96.2}));
    EXPECT_EQ(place->zoffset, -40.0);
    EXPECT_EQ(place->rotation, 2);
    ASSERT_NE(place->plate.GetGrid(1), nullptr);
    EXPECT_EQ(place->plate.GetGrid(1)->GetLastRowCol(), (ODF_Vector2I{2, 10}));
    // Index 1 exists but is a plate place, so the search for a loading place gives null, just as
    // an absent index does.
    EXPECT_EQ(rack.findPlateLoadingLocation(1), nullptr);
    EXPECT_EQ(rack.findLocation(2), nullptr);
}

TEST(RackDefinitionTest, SpansOverrideTheGivenFootprint)
{
    ODFObject_PelkoRack rack("rack", "", 1);
    // The spans give 2 * 110 + 54 = 274 and 1 * 220 + 105 = 325 in place of the given corner 1, 1.
    // The marks at y -95 and 95 raise no error, so they are checked against the computed footprint
    // and not the given one.
    const auto reader = Read(rack, RackText(R"("trayspan":3,"rackspan":2,"extensionlo":[-1,-1],"extensionhi":[1,1])"));
    EXPECT_FALSE(reader->HasErrors());
    EXPECT_EQ(rack.extensionlo, (ODF_Vector2D{-54, -105}));
    EXPECT_EQ(rack.extensionhi, (ODF_Vector2D{274, 325}));

    ODFObject_PelkoRack wide("rack", "", 1);
    // The extremes of int32_t show that the footprint is computed in double: -2147483648 - 1 would
    // overflow as an integer. The spans are stored although they are out of range, and the reports
    // are not looked at here.
    Read(wide, RackText(R"("trayspan":-2147483648,"rackspan":2147483647)"));
    EXPECT_EQ(wide.trayspan, -2147483647 - 1);
    EXPECT_EQ(wide.extensionhi, (ODF_Vector2D{(-2147483648.0 - 1.0) * 110.0 + 54.0, (2147483647.0 - 1.0) * 220.0 + 105.0}));

    ODFObject_PelkoWashPort port("port", "", 2);
    // A wash port keeps the footprint it is given, although the completed text also holds both
    // spans.
    Read(port, RackText(R"("extensionlo":[1.6,2.2],"extensionhi":[106,45])"));
    EXPECT_EQ(port.extensionlo, (ODF_Vector2D{1.6, 2.2}));
    EXPECT_EQ(port.extensionhi, (ODF_Vector2D{106, 45}));
    EXPECT_EQ(port.refmarkHeight, -7.7);
}

TEST(RackDefinitionTest, ADuplicateLocationKeepsTheFirst)
{
    ODFObject_PelkoFunctionalRack rack("home", "", 1);
    // Both kinds of places share one set of indices, so loading place 3 keeps plate place 3 out.
    const auto reader = Read(rack, RackText(R"("locations":[
        {"location_idx":3,"offset":[1,1],"zoffset":0,"rotation":1,"plateloadinglocation":{"maxheight":10}},
        )" + Location(3, tubePlate) + "]"));
    ASSERT_EQ(reader->errors().size(), 1u);
    EXPECT_EQ(reader->errors()[0].code, 30519);
    EXPECT_NE(reader->errors()[0].text.find("LOCATION_IDX 3: multiply defined"), std::string::npos)
        << reader->errors()[0].text;
    ASSERT_EQ(rack.locations.size(), 1u);
    ASSERT_NE(rack.findPlateLoadingLocation(3), nullptr);
    EXPECT_EQ(rack.findPlateLoadingLocation(3)->offset, (ODF_Vector2D{1, 1}));

    auto another = std::make_unique<PlateLocation>();
    another->index = 3;
    // Called directly, addLocation returns the code as its result, and the list of the earlier
    // reader does not grow. The pointer has been moved from, so another must not be used
    // afterwards.
    EXPECT_EQ(rack.addLocation(std::move(another)), 30519);
    EXPECT_EQ(reader->errors().size(), 1u);
}

TEST(RackDefinitionTest, BadLocationsAndValuesAreReportedAndReadingGoesOn)
{
    struct Case
    {
        const char* name;
        std::string body;
        int32_t code;
        const char* text;
        size_t locations;
    };
    // Each body raises exactly one report, and the last column counts the locations that remain. A
    // value out of range is reported but its location stays, as in the maxheight row. An entry of
    // unknown type is dropped and the next one is still read. A list of 21 entries is refused as a
    // whole, so 0 remain and not 20.
    const Case cases[] = {
        {"unknown location type", R"("locations":[{"location_idx":1},)" + loadingPlace + "]", 30519,
         "ERROR: unknown location type, at { q4msamplerbimzelrack: { locations: [ ... ,#0: { <JSON_OBJECT> } , "
         "...] } }",
         1},
        {"maxheight", R"("locations":[)" + Location(1, R"("plateloadinglocation":{"maxheight":120})") + "]", 30516,
         "ERROR: invalid value (range [0, 100 ] ), at { q4msamplerbimzelrack: { locations: [ ... ,#0: { "
         "plateloadinglocation: { maxheight: 120 } } , ...] } }",
         1},
        {"rotation", R"("locations":[{"location_idx":1,"offset":[0,0],"zoffset":0,"rotation":0,)" + tubePlate + "}]",
         30516, nullptr, 1},
        {"no locations", R"("locations":[])", 30513, nullptr, 0},
        {"21 locations", R"("locations":[)" + [] {
             std::string list;
             // The indices 1 to 21 all differ, so no duplicate is reported besides the count.
             for (int i = 1; i <= 21; ++i)
             {
                 list += (i > 1 ? "," : "") + Location(i, tubePlate);
             }
             return list;
         }() + "]",
         30514, nullptr, 0},
        {"trayspan", R"("trayspan":4,"locations":[)" + loadingPlace + "]", 30516, nullptr, 1},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ODFObject_PelkoFunctionalRack rack("r", "", 1);
        const auto reader = Read(rack, RackText(each.body));
        ASSERT_EQ(reader->errors().size(), 1u);
        EXPECT_EQ(reader->errors()[0].code, each.code);
        if (each.text != nullptr)
        {
            EXPECT_EQ(reader->errors()[0].text, each.text);
        }
        EXPECT_EQ(rack.locations.size(), each.locations);
    }
}

TEST(RackDefinitionTest, ReferenceMarksNeedTheTypesLeastCount)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<ODFObject_PelkoRackBase> rack;
        bool acceptsEmpty;
    };
    Case cases[] = {
        {"rack", std::make_unique<ODFObject_PelkoRack>("", "", 0), false},
        {"wash port", std::make_unique<ODFObject_PelkoWashPort>("", "", 0), false},
        {"functional", std::make_unique<ODFObject_PelkoFunctionalRack>("", "", 0), true},
        {"base", std::make_unique<ODFObject_PelkoRackBase>("", "", 0), false},
    };
    for (Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // One mark is set beforehand to tell the outcomes apart: a refused empty list leaves it in
        // place, an accepted one clears it.
        each.rack->refmarkPositions = {ODF_Vector2D{1, 2}};
        each.rack->refmarkRadii = {3.0};
        const auto reader = Read(*each.rack, RackText(R"("refmarks":[])"));
        EXPECT_EQ(reader->HasErrors(), !each.acceptsEmpty);
        EXPECT_EQ(each.rack->refmarkPositions.size(), each.acceptsEmpty ? 0u : 1u);
        // Another location index: the rack keeps the location of the first reading.
        const auto five = Read(*each.rack, RackText(R"("refmarks":[{},{},{},{},{}],"locations":[)" +
                                                    Location(3, R"("plateloadinglocation":{"maxheight":5})") + "]"));
        // Five marks are too many for every type here, the functional rack included. Index 2 a
        // second time would add a report of its own, 30519.
        EXPECT_EQ(five->firstErrorCode(), 30514);
    }
}

TEST(RackDefinitionTest, ReferenceMarksLieWithinTheFootprint)
{
    ODFObject_PelkoRack rack("", "", 0);
    // The second mark breaks two rules: x 60 lies beyond 54 and the radius 11 is out of range,
    // while y 0 fits. Its position is stored all the same.
    const auto reader = Read(rack, RackText(R"("refmarks":[{"pos":[0,-95],"radius":4},{"pos":[60,0],"radius":11}])"));
    ASSERT_EQ(reader->errors().size(), 2u);
    EXPECT_EQ(reader->errors()[0].text, "ERROR: invalid value (range [-54, 54 ] ), at { q4msamplerbimzelrack: { "
                                        "refmarks: [ ... ,#1: { pos: [ ... ,#0: 60 , ...] } , ...] } }");
    EXPECT_EQ(reader->errors()[1].code, 30516);
    EXPECT_EQ(rack.refmarkPositions[1], (ODF_Vector2D{60, 0}));
}

TEST(RackDefinitionTest, TestCommandsGoToThePlateOfALocation)
{
    ODFObject_PelkoRack rack("", "", 0);
    Read(rack, RackText(R"("locations":[)" + Location(1, tubePlate) + "," + loadingPlace + "]"));
    struct Case
    {
        int32_t command;
        std::vector<int32_t> values;
        int32_t result;
        std::vector<int32_t> after;
    };
    // The first value picks the location, the others go to its plate, and outputs are appended
    // behind them. Commands 999 and 2000 lie just outside 1000 to 1999. Location 2 is a loading
    // place and 7 does not exist; both give 30573. Commands 1110 and 1111 are opposites on the
    // grid of 2 by 10: the pair 1, 2 is number 2, and number 20 is the pair 10, 2, since (10 - 1)
    // * 2 + 2 = 20. An error leaves the list as it was.
    const Case cases[] = {
        {999, {1}, 30571, {1}},
        {2000, {1}, 30571, {1}},
        {1000, {}, 30572, {}},
        {1000, {2}, 30573, {2}},
        {1000, {7}, 30573, {7}},
        // The plate's own answers: too few values, an unknown command, and its outputs in the list.
        {1000, {1, 5, 6}, 30572, {1, 5, 6}},
        {1999, {1, 5, 6}, 30571, {1, 5, 6}},
        {1102, {1, 10, 2}, 0, {1, 10, 2, 1}},
        {1111, {1, 20}, 0, {1, 20, 1, 10, 2}},
        {1110, {1, 1, 1, 2}, 0, {1, 1, 1, 2, 2}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.command);
        // The command changes the list in place, so it gets a copy of the constant row.
        std::vector<int32_t> values = each.values;
        EXPECT_EQ(rack.TestInterface(each.command, values), each.result);
        EXPECT_EQ(values, each.after);
    }
}

TEST(RackDefinitionTest, WrittenAndReadBackTheRackIsTheSame)
{
    ODFObject_PelkoWashPort port("port", "", 1);
    // A wash port is used because it keeps the given footprint; an ODFObject_PelkoRack with spans
    // of 2 would compute 164, 325 as its upper corner. The numbers are multiples of a quarter,
    // which a double holds exactly, so they can be compared for equality after the trip through
    // text.
    Read(port, RackText(R"("trayspan":2,"rackspan":2,"extensionlo":[1.5,2.25],"extensionhi":[106,45],
        "locations":[{"location_idx":10,"offset":[40.5,4.25],"zoffset":3.75,"rotation":3,)" + tubePlate + R"(},
                     {"location_idx":2,"offset":[-1,1],"zoffset":-51.5,"rotation":1,"plateloadinglocation":{"maxheight":50}}],
        "refmarks":[{"pos":[5.75,39.25],"radius":4},{"pos":[54.75,15.75],"radius":3.5}])"));
    CAVariant written;
    port.ContributeToVariant(written);
    std::string text;
    written.ToJSON(text);
    // Location 10 stands first in the input and 2 first in the output, so the locations are
    // written by ascending index.
    EXPECT_EQ(text.substr(0, 68), R"({"Q4MSAMPLERBIMZELRACK":{"LOCATIONS":[{"LOCATION_IDX":2,"OFFSET":[-1)");
    EXPECT_NE(text.find(R"("extensionhi":[106,45],"extensionlo":[1.5,2.25])"), std::string::npos) << text;

    ODFObject_PelkoWashPort copy("copy", "", 2);
    // The written names are partly in capitals while the definitions above use small letters, and
    // the same reading accepts both.
    const auto reader = Read(copy, text);
    EXPECT_FALSE(reader->HasErrors()) << reader->errors()[0].text;
    EXPECT_EQ(copy.trayspan, 2);
    EXPECT_EQ(copy.rackspan, 2);
    EXPECT_EQ(copy.extensionlo, port.extensionlo);
    EXPECT_EQ(copy.extensionhi, port.extensionhi);
    EXPECT_EQ(copy.refmarkPositions, port.refmarkPositions);
    EXPECT_EQ(copy.refmarkRadii, port.refmarkRadii);
    ASSERT_EQ(copy.locations.size(), 2u);
    const PlateLocation* place = copy.findPlateLocation(10);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->offset, (ODF_Vector2D{40.5, 4.25}));
    EXPECT_EQ(place->zoffset, 3.75);
    EXPECT_EQ(place->rotation, 3);
    EXPECT_EQ(place->plate.ToJSONText(), port.findPlateLocation(10)->plate.ToJSONText());
    EXPECT_EQ(place->plate.GetGridIndexes(), (std::vector<int32_t>{1}));
    ASSERT_NE(copy.findPlateLoadingLocation(2), nullptr);
    EXPECT_EQ(copy.findPlateLoadingLocation(2)->maxheight, 50.0);
}

TEST(RackDefinitionTest, CopiesAreDeepAndKeepTheirType)
{
    ODFObject_PelkoRack rack("rack", "", 1);
    Read(rack, defaultRack);
    std::unique_ptr<ODFObject_TypeBase> clone(rack.Clone());
    auto* copy = signalCast<ODFObject_PelkoRack>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isKindOf(ODFObject_PelkoRackBase::classId()));
    EXPECT_FALSE(copy->isKindOf(ODFObject_PelkoWashPort::classId()));
    // The descriptors are compared by address, so a copy must refer to the very record of its
    // type.
    EXPECT_EQ(&copy->GetTypeDescriptor(), &ODFObject_PelkoRack::typeDescriptor);
    ASSERT_NE(copy->findPlateLocation(1), nullptr);
    EXPECT_NE(copy->findPlateLocation(1), rack.findPlateLocation(1));
    // The original is changed after the cloning; the -40.0 left in the copy shows that the two do
    // not share their places.
    rack.findPlateLocation(1)->zoffset = 1.0;
    EXPECT_EQ(copy->findPlateLocation(1)->zoffset, -40.0);

    ODFObject_PelkoRack assigned("other", "", 2);
    // The target holds place 2 before the assignment. A single location with index 1 afterwards
    // shows that the list is replaced and not extended, and the name is taken over too.
    Read(assigned, RackText(R"("locations":[)" + loadingPlace + "]"));
    assigned = *copy;
    EXPECT_EQ(assigned.identity().GetNameKey(), "rack");
    EXPECT_EQ(assigned.locations.size(), 1u);
    EXPECT_NE(assigned.findPlateLocation(1), nullptr);
    EXPECT_EQ(assigned.refmarkPositions.size(), 3u);
}

TEST(RackDefinitionTest, TypeRecordsOfTheRacks)
{
    struct Case
    {
        // This has to be a reference, because the test compares addresses and a copied descriptor
        // would have its own.
        const ODF_TypeDescriptor& descriptor;
        const char* typeName;
    };
    const Case cases[] = {
        {ODFObject_PelkoRackBase::typeDescriptor, "[rackbase]"},
        {ODFObject_PelkoRack::typeDescriptor, "q4msamplerbimzelrack"},
        {ODFObject_PelkoFunctionalRack::typeDescriptor, "p5120functionalrack"},
        {ODFObject_PelkoWashPort::typeDescriptor, "p5120washportrack"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.typeName);
        EXPECT_EQ(each.descriptor.typeName(), each.typeName);
        // The four types share one JSON key, so the key does not tell them apart; the type name
        // does.
        EXPECT_EQ(each.descriptor.jsonKey(), "q4msamplerbimzelrack");
        std::unique_ptr<ODFObject_TypeBase> made(each.descriptor.factory()("name", "cookie", 3));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(&made->GetTypeDescriptor(), &each.descriptor);
        EXPECT_TRUE(made->isKindOf(ODFObject_PelkoRackBase::classId()));
    }
}

// The members of a plate place and of a loading place are read by the place itself: none of them is
// reported as unknown.
TEST(RackDefinitionTest, TheMembersOfThePlacesAreNotReportedAsUnknown)
{
    // The first text brings a plate place, the second, made of the defaults alone, a loading
    // place.
    for (const std::string& text : {defaultRack, RackText("")})
    {
        ODFObject_PelkoRack rack("rack", "", 1);
        const auto reader = Read(rack, text);
        EXPECT_FALSE(reader->HasErrors()) << text;
        EXPECT_FALSE(reader->HasWarnings()) << reader->warnings().front().text;
    }
}
