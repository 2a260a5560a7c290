/*
 * Checks the default rack definitions by their list order and by reading their JSON back into rack
 * objects. ReadRack picks the type by the stored type name, lets its factory make the object and
 * fills it from the text, so name, type and text are tested together. One test fixes names and
 * types, one reads every text and compares counts for a few racks, and one looks into single
 * plates and places. Several checks use fixed list indices, so inserting or reordering a rack
 * means adapting them together with the expected list.
 */
#include "DefaultRackDefinitions.h"

#include "ODFObject_PelkoFunctionalRack.h"
#include "ODFObject_PelkoRack.h"
#include "ODFObject_PelkoWashPort.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "PlateLoadingLocation.h"
#include "PlateLocation.h"
#include "RackLocation.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The type names are spelled out here instead of being taken from the descriptors, so a renamed
// type makes the order test fail.
const std::string rack = "q4msamplerbimzelrack";
const std::string washPort = "p5120washportrack";
const std::string functional = "p5120functionalrack";

// Returns the filled rack, owned by the caller, or null with a recorded failure when no known type
// has the definition's type name. Reading problems are recorded as failures too, but the object is
// still returned.
std::unique_ptr<ODFObject_PelkoRackBase> ReadRack(const DefaultRackDefinition& definition)
{
    const ODF_TypeDescriptor* types[] = {&ODFObject_PelkoRack::typeDescriptor, &ODFObject_PelkoWashPort::typeDescriptor,
                                         &ODFObject_PelkoFunctionalRack::typeDescriptor};
    for (const ODF_TypeDescriptor* type : types)
    {
        if (type->typeName() != definition.typeName)
            continue;
        std::unique_ptr<ODFObject_PelkoRackBase> object(
            dynamic_cast<ODFObject_PelkoRackBase*>(type->factory()(definition.name, "", 1)));
        ODF_JsonReader reader;
        reader.AddPiece(definition.text);
        EXPECT_TRUE(reader.Parse()) << definition.name;
        object->PopulateFromJson(ODF_JsonNode(reader));
        // Checked after PopulateFromJson, so whatever parsing or populating recorded in the reader
        // counts. The streamed text is evaluated only when the expectation fails, so front() is
        // not called on an empty list.
        EXPECT_FALSE(reader.HasErrors()) << definition.name << ": " << reader.errors().front().text;
        EXPECT_FALSE(reader.HasWarnings()) << definition.name << ": " << reader.warnings().front().text;
        return object;
    }
    ADD_FAILURE() << definition.name << " has the type " << definition.typeName << " of no rack";
    return nullptr;
}
}  // namespace

TEST(DefaultRackDefinitionsTest, TheDefinitionsComeInTheirOrderWithTheirTypes)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"P5120-60015", rack}, {"P5120-60015 Tube Container 30 x 150", rack},
        {"P5120-60020", rack}, {"P5120-60020 Tube Container 30 x 150 C", rack},
        {"P5120-60058", rack}, {"P5120-60058 Tube Container 30 x 100", rack},
        {"P5120-60057", rack}, {"P5120-60057 Tube Container 30 x 100 C", rack},
        {"P5120-60025", rack}, {"P5120-60025 Tube Container 25 x 150", rack},
        {"P5120-60030", rack}, {"P5120-60030 Tube Container 25 x 150 C", rack},
        {"P5120-60035", rack}, {"P5120-60035 Tube Container 25 x 100", rack},
        {"P5120-60040", rack}, {"P5120-60040 Tube Container 25 x 100 C", rack},
        {"P5120-60129", rack}, {"P5120-60129 Tube Container 16 x 150", rack},
        {"P5120-60130", rack}, {"P5120-60130 Tube Container 16 x 150 C", rack},
        {"P5120-60055", rack}, {"P5120-60055 Tube Container 16 x 100", rack},
        {"P5120-60056", rack}, {"P5120-60056 Tube Container 16 x 100 C", rack},
        {"P5120-60131", rack}, {"P5120-60131 Tube Container 12 x 150", rack},
        {"P5120-60132", rack}, {"P5120-60132 Tube Container 12 x 150 C", rack},
        {"P5120-60045", rack}, {"P5120-60045 Tube Container 12 x 100", rack},
        {"P5120-60050", rack}, {"P5120-60050 Tube Container 12 x 100 C", rack},
        {"P5120-60051", rack}, {"P5120-60051 Wellplate Container 3", rack},
        {"P5120-60052", rack}, {"P5120-60052 Wellplate Container 3 C", rack},
        {"P5120-60053", rack}, {"P5120-60053 Wellplate Container 1", rack},
        {"P5120-60054", rack}, {"P5120-60054 Wellplate Container 1 C", rack},
        {"P5120-60415", washPort}, {"P5120-HomePos", functional},
    };
    const std::vector<DefaultRackDefinition>& definitions = DefaultRackDefinitions();
    // This must stop the test on a mismatch, because the loop below indexes definitions by the
    // size of the expected list.
    ASSERT_EQ(definitions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(definitions[i].name, expected[i].first) << i;
        EXPECT_EQ(definitions[i].typeName, expected[i].second) << i;
    }
    // The names of one rack share its text; the next rack's text differs.
    EXPECT_EQ(definitions[32].text, definitions[35].text);
    // Entry 35 is the last of the four names of the three-place wellplate rack; entry 36 is
    // P5120-60053 with one place.
    EXPECT_NE(definitions[35].text, definitions[36].text);
}

TEST(DefaultRackDefinitionsTest, EveryTextReadsBackAsItsRack)
{
    struct Case
    {
        const char* name;
        size_t locations;
        size_t refmarks;
        int32_t rackspan;
    };
    // A sample with at least one rack from each text builder. A definition without a row here is
    // still read and checked for errors and warnings. Only the three-place wellplate rack spans 2,
    // and the home position rack has an empty refmarks list.
    const Case cases[] = {
        {"P5120-60015", 1, 3, 1}, {"P5120-60132 Tube Container 12 x 150 C", 1, 3, 1},
        {"P5120-60052 Wellplate Container 3 C", 3, 2, 2}, {"P5120-60053", 1, 3, 1},
        {"P5120-60054", 1, 3, 1}, {"P5120-60415", 4, 2, 1}, {"P5120-HomePos", 4, 0, 1},
    };
    for (const DefaultRackDefinition& definition : DefaultRackDefinitions())
    {
        // Adds the rack's name to every failure in this pass, including those whose own message
        // lacks it.
        SCOPED_TRACE(definition.name);
        const std::unique_ptr<ODFObject_PelkoRackBase> read = ReadRack(definition);
        ASSERT_NE(read, nullptr);
        for (const Case& each : cases)
        {
            if (definition.name != each.name)
                continue;
            EXPECT_EQ(read->locations.size(), each.locations);
            EXPECT_EQ(read->refmarkPositions.size(), each.refmarks);
            EXPECT_EQ(read->rackspan, each.rackspan);
        }
    }
}

TEST(DefaultRackDefinitionsTest, TheRacksHoldTheirPlatesAndPlaces)
{
    const std::vector<DefaultRackDefinition>& definitions = DefaultRackDefinitions();
    const auto tube = ReadRack(definitions[0]);
    const PlateLocation* place = tube->findPlateLocation(1);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->rotation, 2);
    ASSERT_NE(place->plate.GetGrid(1), nullptr);
    // The last row and column equal the grid_num_points of P5120-60015, [5,2], so counting starts
    // at 1.
    EXPECT_EQ(place->plate.GetGrid(1)->GetLastRowCol(), (ODF_Vector2I{5, 2}));
    // The vector counts from 0, so this is the second mark, while findPlateLocation takes the
    // one-based location_idx.
    EXPECT_EQ(tube->refmarkPositions[1], (ODF_Vector2D{-44, 95}));

    // Entry 32 is P5120-60051, the first entry after the 32 names of the tube racks.
    const auto wellplates = ReadRack(definitions[32]);
    for (int32_t index = 1; index <= 3; ++index)
    {
        // Places with a plateloadinglocation have their own lookup, apart from findPlateLocation
        // used for places with a plate.
        const PlateLoadingLocation* loading = wellplates->findPlateLoadingLocation(index);
        ASSERT_NE(loading, nullptr) << index;
        EXPECT_EQ(loading->zoffset, -51.5);
    }
    EXPECT_EQ(wellplates->refmarkPositions[1], (ODF_Vector2D{0, 179.5}));

    const auto washPortRack = ReadRack(definitions[40]);
    EXPECT_EQ(washPortRack->extensionlo, (ODF_Vector2D{1.6, 2.2}));
    EXPECT_EQ(washPortRack->extensionhi, (ODF_Vector2D{106, 45}));
    // 10 is the location_idx in the text; the place is only the fourth in the list, so this shows
    // that the lookup goes by index. Its second grid proves that both entries of the grids array
    // were read.
    const PlateLocation* vials = washPortRack->findPlateLocation(10);
    ASSERT_NE(vials, nullptr);
    EXPECT_NE(vials->plate.GetGrid(2), nullptr);

    // Entry 41 is the last one, P5120-HomePos. Its fourth place has the offset of the last pair in
    // HomePositionRack, which confirms that the numbering follows the list order.
    const auto home = ReadRack(definitions[41]);
    const PlateLocation* fourth = home->findPlateLocation(4);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->offset, (ODF_Vector2D{78, -129.9}));
}
