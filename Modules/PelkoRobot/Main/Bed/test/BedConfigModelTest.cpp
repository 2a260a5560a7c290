/*
 * Checks the parts of the bed model directly, without a running device. Tag data gives a payload
 * its identity, a rack definition and a drawer position give it its locations, and a plate grid
 * gives a unit its vessels. Further tests follow the built-in racks from configuring to commit,
 * the printed texts of a unit, and a plate as it is applied to a location and taken off. The racks
 * come from DefaultRack(), in some cases with one piece of the definition replaced to make it
 * invalid.
 */
#include "BedConfigResult.h"
#include "BedFunctionalLocations.h"
#include "BedUnit.h"
#include "CAVariant.h"
#include "DeviceBedConfigMgr.h"
#include "HwLocationFrame.h"
#include "ODFObject_Plate.h"
#include "PlateLocation.h"
#include "ContainerTagDataBlock.h"
#include "DefaultRackObject.h"
#include "HwPayloadContainer.h"
#include "HwPayloadLocation.h"
#include "ODFObject_PelkoRack.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "ODF_BuiltInPlates.h"
#include "ODFObject_SBSPlate.h"
#include "PayloadIdentity.h"
#include "RackLocation.h"
#include "VirtualPosRack.h"
#include "WashPortRack.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The pieces of the bed model: identities from tag data, the tag data's text, the built-in racks'
// functional positions and the locations a rack gets at a drawer position.
namespace
{
TEST(BedConfigModelTest, TheThirdTagFieldGivesTheNiceNameAndTheKey)
{
    // After the $ and a letter come two hexadecimal pairs: $A0A05 gives 0A = 10 and 05 = 5, hence
    // "10 x 5", and $B1E02 gives 30 and 2. Text after the pairs is appended, as in "Rack 7". A
    // wellplate container of 4 is shown without its number. An unknown letter, a digit that is not
    // hexadecimal, a field that is too short or one without the $ is returned unchanged.
    const struct
    {
        const char* US;
        const char* niceName;
    } cases[] = {
        {"$A0A05", "Tube Container 10 x 5"},
        {"$B1E02", "Tube Container 30 x 2 C"},
        {"$D0200", "Wellplate Container 2 C"},
        {"$C0400", "Wellplate Container"},
        {"$C0300Rack 7", "Wellplate Container 3 Rack 7"},
        {"$E0101", "$E0101"},
        {"$A0G05", "$A0G05"},
        {"$A0A0", "$A0A0"},
        {"A0A05x", "A0A05x"},
        {"", ""},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.US);
        EXPECT_EQ(each.niceName, PayloadIdentity::niceNameOf(each.US));
    }
    // The key joins the part number and the nice name with a blank; the serial number stays out of
    // it.
    ContainerTagDataBlock block(3);
    block.setPN("P5120-60051");
    block.setSN("S3");
    block.setUS("$C0300");
    EXPECT_EQ("PLK=(NK='P5120-60051 Wellplate Container 3',US='Wellplate Container 3',SN='S3')",
              PayloadIdentity::fromTag(block).toString());
    // Without a third field the key is the part number alone, with no blank at its end.
    block.setUS("");
    EXPECT_EQ("P5120-60051", PayloadIdentity::fromTag(block).key);
}

TEST(BedConfigModelTest, TagDataShowsUnsetFieldsAndCountsEachChangeOnce)
{
    // A new block counts as changed. isChanged() also clears the mark, so the second call gives
    // false; asking twice for one change would lose it.
    ContainerTagDataBlock block(4);
    EXPECT_TRUE(block.isChanged());
    EXPECT_FALSE(block.isChanged());
    // Without data the text ends in [n/a] after the stamp. The stamp is read from the block
    // because it differs from run to run.
    EXPECT_EQ("HWPI=4='PTB_D2C2',S=" + block.getStamp().toString() + ",[n/a]", block.toString());
    block.setPN("P1");
    block.setSN("S1");
    // Two fields were set, yet one question covers both.
    EXPECT_TRUE(block.isChanged());
    EXPECT_EQ("CTDB=(HWPI=4='PTB_D2C2',S=" + block.getStamp().toString() + ",PN='P1',SN='S1',US='[n/a]',GD=[n/a])",
              block.toLongString());
    // The short text gives the size of the data, not its bytes.
    block.setGD({1, 2, 3});
    EXPECT_TRUE(block.toString().ends_with(",GD=sz=3"));
    // A copy takes the data and its id but keeps its own position.
    ContainerTagDataBlock copy(6);
    // The shared stamp makes both blocks equally old, which is how a reader can tell that they
    // hold the same data.
    copy.copyData(block);
    EXPECT_EQ(6, copy.getHWPI());
    EXPECT_TRUE(copy.getStamp() == block.getStamp());
    EXPECT_FALSE(copy.isOlderThan(block));
    // Emptying a block is a change too: it gets a newer stamp, so the block it was copied from is
    // now the older one.
    copy.reset();
    EXPECT_FALSE(copy.isPresent());
    EXPECT_TRUE(block.isOlderThan(copy));
    // Positions start at 1, so 0 has no tag name.
    EXPECT_EQ("", ContainerTagDataBlock::tagNameOf(0));
}

TEST(BedConfigModelTest, TheBuiltInRacksGridsServeTheirFunctionalPositions)
{
    // The functional positions differ in tray and rack alone; unit, row and column are 1 for all
    // of them.
    const auto address = [](int32_t tray, int32_t rack) {
        ODF_LocationAddress location;
        location.Set(tray, rack, 1, 1, 1);
        return location;
    };
    {
        WashPortRack washPort;
        // The vessel grids of location 10 carry no functional bits: neither candidates nor surplus.
        ASSERT_EQ(0, washPort.configure(*DefaultRack("P5120-60415"), "P5120-60415"));
        // configure() already finds the addresses, but they can be read through configured() only;
        // published() and functional() do not change before commit().
        EXPECT_EQ(address(0, 1), washPort.configured(0));
        EXPECT_EQ(address(0, 2), washPort.configured(1));
        EXPECT_EQ(address(0, 3), washPort.configured(2));
        EXPECT_EQ(nullptr, washPort.published());
        // Until the commit the functions have no location: every field of the address is 0x80000000, not
        // the wash port's tray 0.
        int32_t fields[5] = {};
        // Filled with 0 beforehand, so the check below fails if Get() leaves a field alone.
        washPort.functional(0).Get(fields[0], fields[1], fields[2], fields[3], fields[4]);
        for (int32_t field : fields)
            EXPECT_EQ(static_cast<int32_t>(0x80000000), field);
        // A default BedFunctionalLocations starts with the same unset address, so both sides agree
        // on what unset looks like.
        EXPECT_EQ(BedFunctionalLocations().home, washPort.functional(0));
        EXPECT_FALSE(BedFunctionalLocations::isSet(washPort.functional(0)));
        washPort.commit();
        ASSERT_NE(nullptr, washPort.published());
        EXPECT_EQ(address(0, 3), washPort.functional(2));
        // One more location than there are functions: a location without functional bits is still
        // published.
        EXPECT_EQ(4u, washPort.published()->locations.size());
    }
    VirtualPosRack virtualPositions;
    ASSERT_EQ(0, virtualPositions.configure(*DefaultRack("P5120-HomePos"), "P5120-HomePos"));
    // The positions take racks 1 to 4 in the order in which the constructor lists them, all on
    // tray -1.
    for (size_t position = 0; position < 4; ++position)
        EXPECT_EQ(address(-1, static_cast<int32_t>(position) + 1), virtualPositions.configured(position)) << position;
    // Each case replaces one number in the rack's definition. The function code sits in bits 16 to
    // 23 and the second code above it: 32505856 is 0x01F00000, code 0xF0 with 0x01, and 65536 is
    // 0x00010000, the code of Home. In the same way 262144 is code 0x04, Draw, and 131072 is code
    // 0x02, Waste. 16842754 is 0x01010002, whose code 0x01 is none of the wash port's.
    const struct
    {
        const char* why;
        const char* rack;
        const char* from;
        const char* to;
    } failures[] = {
        {"two Home grids and no needle maintenance", "P5120-HomePos", "32505856", "65536"},
        {"no robot park", "P5120-HomePos", "14680064", "0"},
        {"a functional grid that serves nothing", "P5120-60415", "16777218", "16842754"},
        {"a second Waste grid", "P5120-60415", "262144", "131072"},
    };
    for (const auto& failure : failures)
    {
        SCOPED_TRACE(failure.why);
        VirtualPosRack otherVirtual;
        WashPortRack otherWashPort;
        // The cast gives both branches the base type, so the reference binds to one of the two
        // racks themselves.
        BuiltInRack& rack = std::string(failure.rack) == "P5120-HomePos" ? static_cast<BuiltInRack&>(otherVirtual)
                                                                         : otherWashPort;
        EXPECT_EQ(RE_INVALID_CONTAINER_LOCATIONS,
                  rack.configure(*DefaultRack(failure.rack, failure.from, failure.to), failure.rack));
    }
}

// The unit's grid JSON is broken into short lines, so that a console line holds each; joined again they
// give the whole JSON text.
TEST(BedConfigModelTest, TheUnitTextBreaksItsGridJsonIntoShortLines)
{
    // Enough fields are set for the JSON to exceed the 200 characters asserted below; a shorter
    // one might fit on too few lines to show the breaking.
    ODF_PlateGrid grid;
    grid.grid_type = 3;
    grid.grid_num_points = ODF_Vector2I{12, 8};
    grid.volume = 1234.5;
    const PlateLocation location;
    const ODFObject_Plate plate("plate", "", 1);
    BedUnit unit("L", location, plate, 2, grid, HwLocationFrame(1));
    std::string json;
    grid.ToVariant().ToJSON(json);
    ASSERT_GT(json.size(), 200u) << json;

    std::vector<std::string> lines;
    std::istringstream text(DeviceBedConfigMgr::unitDumpText(unit));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // A heading, at least two pieces of JSON and the closing line.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("| +-Unit 'U1':", lines.front());
    EXPECT_EQ("| |", lines.back());
    std::string joined;
    // Leaves out the heading and the closing line. Each piece loses its four characters "| | "
    // before joining, so a line of at most 104 characters carries up to 100 of JSON.
    for (size_t index = 1; index + 1 < lines.size(); ++index)
    {
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // test for the prefix.
        EXPECT_EQ(0u, lines[index].rfind("| | ", 0)) << lines[index];
        EXPECT_LE(lines[index].size(), 104u) << lines[index];
        joined += lines[index].substr(4);
    }
    EXPECT_EQ(json, joined);
}

TEST(BedConfigModelTest, TheFillStateMapShowsTenthsOfTheNominalVolume)
{
    ODF_PlateGrid grid;
    grid.grid_type = 3;
    // Columns come first, then rows: 3 by 2 gives columns 1 to 3 and rows A and B.
    grid.grid_num_points = ODF_Vector2I{3, 2};
    grid.volume = 100.0;
    const PlateLocation location;
    const ODFObject_Plate plate("plate", "", 1);
    BedUnit unit("L", location, plate, 2, grid, HwLocationFrame(1));
    // Of 100 ul nominal, 0 shows as a dot, 5 as 0 because the tenths are cut off, 55 as 5 and 100
    // as 10. The 120 is above nominal and shows as a plus sign.
    const double volumes[2][3] = {{0.0, 5.0, 55.0}, {100.0, 120.0, 100.0}};
    for (int32_t row = 1; row <= 2; ++row)
        for (int32_t column = 1; column <= 3; ++column)
            unit.vessel(row, column)->volume_ul = volumes[row - 1][column - 1];
    // Rows and columns count from 1, and a row beyond the grid gives null instead of a vessel.
    EXPECT_EQ(nullptr, unit.vessel(3, 1));
    // Each cell is two characters wide, so row B reads "10", " +" and "10" without blanks between
    // them.
    EXPECT_EQ("| | L_U1\n"
              "| | Type: 3, Volume: 100ul\n"
              "| | Rows: A...B, Columns: 1...3\n"
              "| | Filling state in 10% steps:\n"
              "| | RC| 1 2 3|\n"
              "| | --+------+\n"
              "| | A | . 0 5|\n"
              "| | B |10 +10|\n"
              "| | --+------+",
              DeviceBedConfigMgr::fillStateText(unit));
}

TEST(BedConfigModelTest, ARackGetsItsLocationsByItsSpansAndItsPosition)
{
    // The same rack definition appears at two positions, since the position decides how many of
    // its places are used.
    const struct
    {
        const char* rack;
        int32_t HWPI;
        int32_t result;
        std::vector<int32_t> rackIndices;
    } cases[] = {
        // Three places at a front position, ordered by their y offset.
        {"P5120-60051", 1, 0, {1, 2, 3}},
        // Only the first at a back position.
        {"P5120-60051", 2, 0, {1}},
        {"P5120-60025", 5, 0, {1}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(std::string(each.rack) + " at " + std::to_string(each.HWPI));
        std::unique_ptr<HwPayloadContainer> payload;
        ASSERT_EQ(each.result, HwPayloadContainer::createOnBed(each.HWPI, ContainerTagDataBlock(each.HWPI), PayloadIdentity{each.rack, "S", ""},
                                                                DefaultRack(each.rack), payload));
        ASSERT_NE(nullptr, payload);
        std::vector<int32_t> indices;
        for (const auto& [key, location] : payload->locations)
        {
            // The keys run from 0 without gaps, while the definitions' own indices start at 1.
            EXPECT_EQ(static_cast<int32_t>(indices.size()), key);
            indices.push_back(location->definition.index);
        }
        EXPECT_EQ(each.rackIndices, indices);
    }
    std::unique_ptr<HwPayloadContainer> payload;
    EXPECT_EQ(0, HwPayloadContainer::createOnBed(1, ContainerTagDataBlock(1), PayloadIdentity{"K", "S", ""},
                                                 DefaultRack("P5120-60025"), payload));
    // The names build on each other: position and key name the payload, and location and unit
    // numbers are appended. Locations count from 0 and units from 1, hence _L0_U1.
    EXPECT_EQ("Bed_HW_D1F[K]", payload->name);
    EXPECT_EQ("Bed_HW_D1F[K]_L0_U1", payload->findLocation(0)->findUnit(1)->name);
    // The same rack at the same position is refused once its span is changed from 1 to 3.
    EXPECT_EQ(RE_INVALID_CONTAINER_BEDSPAN,
              HwPayloadContainer::createOnBed(1, ContainerTagDataBlock(1), PayloadIdentity{"K", "S", ""},
                                              DefaultRack("P5120-60025", "\"rackspan\":1", "\"rackspan\":3"), payload));
}
// A built-in plate of that name key.
std::unique_ptr<ODFObject_SBSPlate> BuiltInPlate(const std::string& name)
{
    // Gives null and records a failure when no plate has that name, so the caller has to check
    // before using it.
    for (const ODF_BuiltInPlate& each : ODF_BuiltInPlates())
        if (name == each.namekey)
        {
            auto plate = std::make_unique<ODFObject_SBSPlate>(name, "", 1);
            ODF_JsonReader reader;
            reader.AddPiece(each.definition);
            EXPECT_TRUE(reader.Parse());
            plate->PopulateFromJson(ODF_JsonNode(reader));
            return plate;
        }
    ADD_FAILURE() << "no built-in plate " << name;
    return nullptr;
}

TEST(BedConfigModelTest, APlateIsAppliedToAnEmptyPlateLoadingLocationOnlyAndTakenOffAgain)
{
    const std::unique_ptr<ODFObject_SBSPlate> plate = BuiltInPlate("*96Morvane*");
    ASSERT_NE(nullptr, plate);
    std::unique_ptr<HwPayloadContainer> wellplates;
    ASSERT_EQ(0, HwPayloadContainer::createOnBed(1, ContainerTagDataBlock(1), PayloadIdentity{"W", "S", ""},
                                                 DefaultRack("P5120-60053"), wellplates));
    std::unique_ptr<HwPayloadContainer> tubes;
    ASSERT_EQ(0, HwPayloadContainer::createOnBed(2, ContainerTagDataBlock(2), PayloadIdentity{"T", "S", ""},
                                                 DefaultRack("P5120-60025"), tubes));
    // Both references point into the payloads above, which have to live until the last step.
    HwPayloadLocation& loading = *wellplates->findLocation(0);
    HwPayloadLocation& tube = *tubes->findLocation(0);
    const ChangeId stamp = ChangeId::fresh();
    // The steps run in order on the same two locations, each starting from what the one before
    // left: the second plate is refused only because the step before it applied one, and the last
    // step empties the location again. A refused step must leave the plate text and the number of
    // units as they were.
    const struct
    {
        const char* step;
        HwPayloadLocation& location;
        bool apply;
        int32_t rotation;
        int32_t result;
        const char* plateText;
        size_t units;
    } steps[] = {
        // A location with a plate of its own takes none and gives none away.
        {"apply to the tube rack", tube, true, 2, RE_LOCATION_NOTPLATELOADLOC, "P[Built-in]", 1},
        {"take off the tube rack's", tube, false, 0, RE_LOCATION_NOTPLATELOADLOC, "P[Built-in]", 1},
        {"take off nothing", loading, false, 0, RE_LOCATION_EMPTY, "P[n/a]", 0},
        {"apply turned by 3", loading, true, 3, RE_INVALID_ROTATION, "P[n/a]", 0},
        {"apply turned by 1", loading, true, 1, RE_INVALID_ROTATION, "P[n/a]", 0},
        {"apply turned by 4", loading, true, 4, 0, "P[*96Morvane*]", plate->GetGridIndexes().size()},
        {"apply a second", loading, true, 2, RE_LOCATION_NOTEMPTY, "P[*96Morvane*]", plate->GetGridIndexes().size()},
        {"take off", loading, false, 0, 0, "P[n/a]", 0},
    };
    for (const auto& each : steps)
    {
        SCOPED_TRACE(each.step);
        // Taking off ignores the rotation, which is why those steps pass 0.
        EXPECT_EQ(each.result, each.apply ? each.location.applyPlate(*plate, each.rotation, stamp)
                                          : each.location.takeOffPlate(stamp));
        EXPECT_EQ(each.plateText, each.location.plateText());
        // An applied plate brings one unit for each of its grids, and taking it off removes them
        // all.
        EXPECT_EQ(each.units, each.location.units.size());
        if (each.result == 0 && each.apply)
        {
            // The rotation is kept as given, and the location's stamp must not be older than the
            // one passed in.
            EXPECT_EQ(4, each.location.rotation);
            EXPECT_FALSE(each.location.stamp.isOlderThan(stamp));
            // The location holds a copy of its own.
            EXPECT_NE(plate.get(), each.location.plate);
        }
    }
}
}  // namespace
