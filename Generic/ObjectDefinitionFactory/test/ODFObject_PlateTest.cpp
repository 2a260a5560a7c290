/*
 * Checks how plate objects and their DVDH value sets read JSON definitions, report bad values,
 * write themselves back and answer address queries. The helpers compose JSON text, ReadDefinition
 * feeds it to an object and returns the reader, and the tests compare the collected report texts
 * word for word. Because order and wording of the reports are compared too, a reordered check or a
 * changed message breaks these tests.
 */
#include "CAVariant.h"
#include "ODFObject_Plate.h"
#include "ODFObject_PlateBase_DVDHSetValues.h"
#include "ODFObject_Plate_DVDHSetValues.h"
#include "ODFObject_SBSPlate.h"
#include "ODF_BuiltInPlates.h"
#include "PlateTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Reduces the reports to their texts so that a whole list, including its order and length, can be
// compared in one expectation.
std::vector<std::string> Texts(const std::vector<ODF_JsonReader::Report>& reports)
{
    std::vector<std::string> texts;
    for (const ODF_JsonReader::Report& report : reports)
    {
        texts.push_back(report.text);
    }
    return texts;
}

// Goes through ContributeToVariant, which leaves out the .KEYS part with name, number and cookie.
// Two plates with different identities therefore give equal text when their contents agree.
std::string Written(const ODFObject_TypeBase& object)
{
    CAVariant variant;
    object.ContributeToVariant(variant);
    std::string text;
    variant.ToJSON(text);
    return text;
}

// A plate of length 100 and width 100 with the given grids.
std::string PlateWithGrids(const std::string& grids, const std::string& extra = "")
{
    // The extra text lands in front of the grids member and must bring its own trailing comma, as
    // in "rcrangeoverlap":1, with the comma included.
    return R"({"plate":{"length":100,"width":100,)" + extra + R"("grids":[)" + grids + "]}}";
}

// A grid of 12 x 8 positions 9 apart from (1, 1), with the given members in place of those or added.
std::string Grid(int index, const std::vector<std::pair<std::string, std::string>>& members = {})
{
    // On a plate of 100 by 100 the last position lies at 1 + 11 * 9 = 100 along the length and 1 +
    // 7 * 9 = 64 along the width. The length is thus used up exactly, and a slightly larger offset
    // makes the grid too big.
    std::vector<std::pair<std::string, std::string>> all = {
        {"grid_idx", std::to_string(index)}, {"grid_type", "1"},       {"grid_num_points", "[12,8]"},
        {"grid_offset", "[1,1]"},           {"grid_distance", "[9,9]"}, {"isindexaddressed", "0"},
        {"depth", "10"},                    {"volume", "100"},          {"diameter", "[5,5]"},
        {"isrectangular", "0"},             {"wellbsf", "1"},           {"grid_height", "20"},
    };
    // A known key gets its value exchanged in place and an unknown one is appended, so an override
    // never produces a duplicate of a default key. Values are pasted as raw JSON, which means a
    // string value has to bring its own quotes.
    for (const auto& member : members)
    {
        bool replaced = false;
        for (auto& each : all)
        {
            if (each.first == member.first)
            {
                each.second = member.second;
                replaced = true;
            }
        }
        if (!replaced)
        {
            all.push_back(member);
        }
    }
    std::string text;
    for (const auto& [key, value] : all)
    {
        // An empty text marks the first member, which gets the opening brace; later members get a
        // comma instead.
        text += (text.empty() ? "{\"" : ",\"") + key + "\":" + value;
    }
    return text + "}";
}

// The number after the hash is the zero-based place in the list, not the grid_idx: #1 is the
// second grid read.
const std::string gridPath = "{ plate: { grids: [ ... ,#1: { <JSON_OBJECT> } , ...] } }";
} // namespace

TEST(ODFObject_PlateTest, TheBuiltInPlatesReadWithoutReportAndWriteBackWhatTheyRead)
{
    struct Case
    {
        const char* name;
        int32_t positions;
        double totalHeight;
    };
    const Case cases[] = {
        {"*96Morvane*", 96, 14.35},   {"*384Morvane*", 384, 14.35}, {"*54VialPlate*", 54, 38.0},
        {"*40VialPlate*", 40, 43.0}, {"*15VialPlate*", 15, 48.5},
    };
    // ASSERT ends the test on a wrong count, before the loop indexes the list with 0 to 4.
    ASSERT_EQ(ODF_BuiltInPlates().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        const Case& each = cases[i];
        SCOPED_TRACE(each.name);
        // The same index is used for both lists, so the order of the built-in plates is checked
        // along with their names.
        EXPECT_STREQ(ODF_BuiltInPlates()[i].namekey, each.name);
        ODFObject_SBSPlate plate(each.name, "", 1);
        const auto reader = ReadDefinition(plate, ODF_BuiltInPlates()[i].definition);
        // The streamed part is evaluated only when the expectation fails, so errors()[0] is not
        // touched while the list is empty. The same holds for the other messages of this form.
        EXPECT_FALSE(reader->HasErrors()) << reader->errors()[0].text;
        EXPECT_FALSE(reader->HasWarnings()) << reader->warnings()[0].text;
        EXPECT_EQ(plate.GetGridIndexes(), (std::vector<int32_t>{1}));
        // Index addresses start at 1 and both ends count: for 96 positions, 1 and 96 are valid, 0
        // and 97 are not, and 97 is the next free address.
        EXPECT_TRUE(plate.IsThisAValidIdxAddress(1));
        EXPECT_TRUE(plate.IsThisAValidIdxAddress(each.positions));
        EXPECT_FALSE(plate.IsThisAValidIdxAddress(each.positions + 1));
        EXPECT_FALSE(plate.IsThisAValidIdxAddress(0));
        EXPECT_DOUBLE_EQ(plate.GetTotalHeight(), each.totalHeight);
        EXPECT_EQ(plate.GetNextIndexAddress(), each.positions + 1);

        CAVariant written;
        plate.ContributeToVariant(written);
        // Members the definition omits are written with their defaults, so the count covers the
        // full set of a grid: 12 upper-case keys and 11 lower-case ones.
        EXPECT_EQ(written.Find("PLATE").Find("GRIDS").At(0).MemberCount(), 23u);
        const std::string text = Written(plate);
        // Reading the written text back and writing it once more must give the same text. This
        // also requires key lookup to ignore case, since the written keys are partly upper case.
        ODFObject_SBSPlate again("again", "", 2);
        const auto rereader = ReadDefinition(again, text);
        EXPECT_FALSE(rereader->HasErrors()) << rereader->errors()[0].text;
        EXPECT_FALSE(rereader->HasWarnings()) << rereader->warnings()[0].text;
        EXPECT_EQ(Written(again), text);
        EXPECT_DOUBLE_EQ(again.GetTotalHeight(), each.totalHeight);
    }
}

// The case of a written key comes from the key's definition, not from the text read: pusherTouch
// comes out as pushertouch and depth as DEPTH. Members appear in byte order, which puts upper-case
// keys before lower-case ones, and absent members such as rc_start_idx show their defaults.
TEST(ODFObject_PlateTest, MembersAreWrittenUnderTheirKeysCase)
{
    ODFObject_Plate plate("", "", 0);
    EXPECT_FALSE(ReadDefinition(plate, PlateWithGrids(Grid(1, {{"pusherTouch", "0"}, {"isFunnel", "1"}, {"grid_offsetshift_evenrc", "[-0.5,0]"}})))->HasErrors());
    EXPECT_EQ(Written(plate),
              R"({"PLATE":{"GRIDS":[{"DEPTH":10,"DIAMETER":[5,5],"GRID_DISTANCE":[9,9],"GRID_HEIGHT":20,"GRID_IDX":1,)"
              R"("GRID_NUM_POINTS":[12,8],"GRID_OFFSET":[1,1],"GRID_TYPE":1,"ISINDEXADDRESSED":0,"ISRECTANGULAR":0,)"
              R"("VOLUME":100,"WELLBSF":1,"grid_offsetshift_evenrc":[-0.5,0],"idxaddress_global":0,)"
              R"("idxaddress_meander":0,"idxaddress_origin":1,"idxaddress_runsfastincolumns":0,)"
              R"("idxaddress_start_idx":1,"isfunnel":1,"issealed":0,"pushertouch":0,"rc_origin":1,)"
              R"("rc_start_idx":[1,1]}],"LENGTH":100,"WIDTH":100,"height":0,"rcrangeoverlap":0}})");
}

TEST(ODFObject_PlateTest, ValuesOutOfRangeAreReportedOnTheirMember)
{
    // The definition used here holds one grid, so its reports point to list element #0.
    const std::string element0 = "{ plate: { grids: [ ... ,#0: { ";
    struct Case
    {
        const char* from;
        const char* to;
        std::vector<std::string> errors;
    };
    // A value out of range is reported but still used by later checks: with length 5 a grid at
    // offset 14.4 no longer fits, which gives the second report. The lower diameter limit of 0.5
    // holds for the first component only, so [9, 0.3] passes while [0.3, 9] fails. Large numbers
    // are printed with six digits, so 200000001 appears as 2e+08, the same text as its limit.
    const Case cases[] = {
        {R"("length": 127.6)", R"("length": 5)",
         {"ERROR: invalid value (range [10, 1000 ] ), at { plate: { length: 5 } }",
          "ERROR: GRID_IDX 1: geometrical grid range exceeds plate dimensions, at " + element0 +
              "<JSON_OBJECT> } , ...] } }"}},
        {R"("width": 85.6)", R"("width": 1001, "height": -1, "rcrangeoverlap": 2)",
         {"ERROR: invalid value (range [10, 1000 ] ), at { plate: { width: 1001 } }",
          "ERROR: invalid value (range [0, 1000 ] ), at { plate: { height: -1 } }",
          "ERROR: invalid value (range [0, 1 ] ), at { plate: { rcrangeoverlap: 2 } }"}},
        {R"("grid_idx": 1)", R"("grid_idx": 0)",
         {"ERROR: invalid value (range [1, 1000 ] ), at " + element0 + "grid_idx: 0 } , ...] } }"}},
        {R"("depth": 11.2, "volume": 400, "diameter": [8.5, 8.5], "isrectangular": 0, "wellbsf": 1, "grid_height": 14.35)",
         R"("depth": 201, "volume": 200000001, "diameter": [8.5, 8.5], "isrectangular": 0, "wellbsf": 1.5, "grid_height": 4)",
         {"ERROR: invalid value (range [0, 200 ] ), at " + element0 + "depth: 201 } , ...] } }",
          "ERROR: invalid value (range [0, 2e+08 ] ), at " + element0 + "volume: 2e+08 } , ...] } }",
          "ERROR: invalid value (range [0, 1 ] ), at " + element0 + "wellbsf: 1.5 } , ...] } }",
          "ERROR: invalid value (range [5, 1000 ] ), at " + element0 + "grid_height: 4 } , ...] } }"}},
        {R"("diameter": [8.5, 8.5])", R"("diameter": [0.3, 9])",
         {"ERROR: invalid value (range [0.5, 100 ] ), at " + element0 + "diameter: [ ... ,#0: 0.3 , ...] } , ...] } }"}},
        {R"("diameter": [8.5, 8.5])", R"("diameter": [9, 0.3])", {}},
        {R"("diameter": [8.5, 8.5])", R"("diameter": [-1, 101])",
         {"ERROR: invalid value (range [0, 100 ] ), at " + element0 + "diameter: [ ... ,#0: -1 , ...] } , ...] } }",
          "ERROR: invalid value (range [0, 100 ] ), at " + element0 + "diameter: [ ... ,#1: 101 , ...] } , ...] } }",
          "ERROR: invalid value (range [0.5, 100 ] ), at " + element0 + "diameter: [ ... ,#0: -1 , ...] } , ...] } }"}},
        {R"("grid_offset": [14.4, 11.3], )", "",
         {R"(ERROR: key-value pair "grid_offset" missing, at )" + element0 + "<JSON_OBJECT> } , ...] } }"}},
        {R"("grid_num_points": [12, 8], )", "",
         {R"(ERROR: key-value pair "grid_num_points" missing, at )" + element0 + "<JSON_OBJECT> } , ...] } }",
          "ERROR: array was expected, at " + element0 + "grid_num_points: <MISSING_JSON_VALUE> } , ...] } }",
          "ERROR: array was expected, at " + element0 + "grid_num_points: <MISSING_JSON_VALUE> } , ...] } }"}},
        {R"("isindexaddressed": 0)", R"("isindexaddressed": "no")",
         {"ERROR: invalid value type (expected bool ), at " + element0 + R"(isindexaddressed: "no" } , ...] } })"}},
        {R"("grid_num_points": [12, 8])", R"("grid_num_points": [12, 501])",
         {"ERROR: invalid value (range [1, 500 ] ), at " + element0 +
              "grid_num_points: [ ... ,#1: 501 , ...] } , ...] } }",
          "ERROR: GRID_IDX 1: geometrical grid range exceeds plate dimensions, at " + element0 +
              "<JSON_OBJECT> } , ...] } }"}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.to);
        // The plain plate accepts lengths from 10 to 1000; ODFObject_SBSPlate judges them by 126.5
        // to 128.26 and would give other reports.
        ODFObject_Plate plate("", "", 0);
        const auto reader = ReadDefinition(plate, Replaced(Plate96Text(), each.from, each.to));
        EXPECT_EQ(Texts(reader->errors()), each.errors);
        EXPECT_FALSE(reader->HasWarnings()) << reader->warnings()[0].text;
    }
}

// Zero and 21 grids lie just outside the permitted 1 to 20. The list is then refused as a whole:
// one report, and not even the first 20 grids are stored.
TEST(ODFObject_PlateTest, AGridListNeedsOneToTwentyGrids)
{
    std::string many;
    for (int i = 1; i <= 21; ++i)
    {
        // Start addresses 100 apart keep the ranges of 96 positions separate, for example 100 to
        // 195 and 200 to 295. With rcrangeoverlap set as well, the number of grids is the one
        // thing left to object to.
        many += (i > 1 ? "," : "") + Grid(i, {{"idxaddress_start_idx", std::to_string(i * 100)}});
    }
    for (const std::string& grids : {std::string(), many})
    {
        ODFObject_Plate plate("", "", 0);
        const auto reader = ReadDefinition(plate, PlateWithGrids(grids, R"("rcrangeoverlap":1,)"));
        EXPECT_EQ(Texts(reader->errors()),
                  (std::vector<std::string>{"ERROR: invalid value (range [1, 20 ] ), at { plate: { grids: [ <JSON_ARRAY> ] } }"}));
        EXPECT_TRUE(plate.GetGridIndexes().empty());
    }
}

TEST(ODFObject_PlateTest, AddingAGridReportsEveryReasonToRefuseIt)
{
    // Places a grid directly after a default one: rows 1 to 8 are taken, so it starts at column 1
    // of row 9, and addresses 1 to 96 are taken, so it starts at 97.
    const std::vector<std::pair<std::string, std::string>> second = {{"rc_start_idx", "[1,9]"},
                                                                      {"idxaddress_start_idx", "97"}};
    const std::string first = "{ plate: { grids: [ ... ,#0: { <JSON_OBJECT> } , ...] } }";
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> errors;
        // The grid indexes left on the plate after reading, in ascending order whatever the order
        // in the text.
        std::vector<int32_t> grids;
    };
    // Default grids cover addresses 1 to 96, so a start of 96 already collides by one address, and
    // rcrangeoverlap lifts the row and column check but not this one. In "every overlap" grid 1
    // spans columns 7 to 18 and rows 5 to 12 and meets both neighbours, reported by grid index
    // although grid 3 was read first. The size check takes positions, not well diameters: a
    // position at exactly 100 passes, while 100.5, reached by offset or by stagger, fails.
    const Case cases[] = {
        {"both ranges overlap", PlateWithGrids(Grid(1) + "," + Grid(2, {{"idxaddress_start_idx", "96"}})),
         {"ERROR: GRID_IDX 2: row-column-range overlap with grid 1, at " + gridPath,
          "ERROR: GRID_IDX 2: index-address-range overlap with grid 1, at " + gridPath},
         {1}},
        {"row and column ranges may overlap",
         PlateWithGrids(Grid(1) + "," + Grid(2, {{"idxaddress_start_idx", "97"}}), R"("rcrangeoverlap":1,)"),
         {},
         {1, 2}},
        {"index ranges never",
         PlateWithGrids(Grid(1) + "," + Grid(2, {{"idxaddress_start_idx", "50"}}), R"("rcrangeoverlap":1,)"),
         {"ERROR: GRID_IDX 2: index-address-range overlap with grid 1, at " + gridPath},
         {1}},
        {"every overlap",
         PlateWithGrids(Grid(3, {{"rc_start_idx", "[13,1]"}}) + "," + Grid(2, second) + "," +
                        Grid(1, {{"rc_start_idx", "[7,5]"}, {"idxaddress_start_idx", "300"}})),
         {"ERROR: GRID_IDX 1: row-column-range overlap with grid 2, at { plate: { grids: [ ... ,#2: { <JSON_OBJECT> } , ...] } }",
          "ERROR: GRID_IDX 1: row-column-range overlap with grid 3, at { plate: { grids: [ ... ,#2: { <JSON_OBJECT> } , ...] } }"},
         {2, 3}},
        {"multiply defined", PlateWithGrids(Grid(1) + "," + Grid(1, second)),
         {"ERROR: GRID_IDX 1: multiply defined, at " + gridPath},
         {1}},
        {"beyond the plate's length", PlateWithGrids(Grid(4, {{"grid_offset", "[1.5,1]"}})),
         {"ERROR: GRID_IDX 4: geometrical grid range exceeds plate dimensions, at " + first},
         {}},
        {"touching the edges", PlateWithGrids(Grid(4, {{"grid_offset", "[1,37]"}})), {}, {4}},
        {"before the plate's origin", PlateWithGrids(Grid(4, {{"grid_offset", "[-0.5,1]"}})),
         {"ERROR: GRID_IDX 4: geometrical grid range exceeds plate dimensions, at " + first},
         {}},
        {"a stagger beyond the edge", PlateWithGrids(Grid(4, {{"grid_offsetshift_evenrc", "[0.5,0]"}})),
         {"ERROR: GRID_IDX 4: geometrical grid range exceeds plate dimensions, at " + first},
         {}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ODFObject_Plate plate("", "", 0);
        const auto reader = ReadDefinition(plate, each.text);
        EXPECT_EQ(Texts(reader->errors()), each.errors);
        // A refused grid must not disturb the ones already accepted, so the remaining indexes are
        // checked besides the reports.
        EXPECT_EQ(plate.GetGridIndexes(), each.grids);
    }

    ODFObject_Plate plate("", "", 0);
    ReadDefinition(plate, PlateWithGrids(Grid(1)));
    // Taken by value, so the changes below leave the grid inside the plate alone until AddGrid is
    // called.
    ODF_PlateGrid copy = *plate.GetGrid(1);
    // Without a reader the refusal shows only in the return code; 0 means the grid was added.
    EXPECT_EQ(plate.AddGrid(copy, nullptr), 30519);
    // Index, row and column start and address start all have to change, since the unchanged copy
    // collides with grid 1 in each of them.
    copy.grid_idx = 2;
    copy.rc_start_idx = ODF_Vector2I(1, 9);
    copy.idxaddress_start_idx = 97;
    copy.grid_height = 30.0;
    EXPECT_EQ(plate.AddGrid(copy, nullptr), 0);
    // The new grid covers 97 to 192, so the next address is 193, and its height of 30 replaces the
    // former maximum of 20.
    EXPECT_EQ(plate.GetNextIndexAddress(), 193);
    EXPECT_EQ(plate.GetTotalHeight(), 30.0);
}

// A grid without its own start address continues after the grids before it. Here grid 1 takes 1 to
// 96, grid 2 takes 97 to 192, grid 5 asks for 1000 and reaches 1095, and grid 6 goes on from 1096
// to 1191.
TEST(ODFObject_PlateTest, IndexAddressesContinueAcrossGrids)
{
    ODFObject_Plate plate("", "", 0);
    const auto reader = ReadDefinition(
        plate, PlateWithGrids(Grid(1) + "," + Grid(2, {{"rc_start_idx", "[1,9]"}}) + "," +
                              Grid(5, {{"rc_start_idx", "[1,17]"}, {"idxaddress_start_idx", "1000"}}) + "," +
                              Grid(6, {{"rc_start_idx", "[1,25]"}})));
    EXPECT_FALSE(reader->HasErrors()) << reader->errors()[0].text;
    EXPECT_EQ(plate.GetGrid(2)->idxaddress_start_idx, 97);
    EXPECT_EQ(plate.GetGrid(6)->idxaddress_start_idx, 1096);
    int32_t grid = 0, row = 0, column = 0;
    // Address 97 is the first position of grid 2, and the row counts from that grid's
    // rc_start_idx, hence row 9 and not row 1.
    EXPECT_TRUE(plate.ConvertIdxAddressToGRC(97, grid, row, column));
    EXPECT_EQ(grid, 2);
    EXPECT_EQ(row, 9);
    EXPECT_EQ(column, 1);
    // Addresses 193 to 999 belong to no grid; an address is not valid merely because it lies below
    // the highest one.
    EXPECT_FALSE(plate.IsThisAValidIdxAddress(193));
    EXPECT_TRUE(plate.IsThisAValidIdxAddress(1191));
    EXPECT_EQ(plate.GetNextIndexAddress(), 1192);
}

TEST(ODFObject_PlateTest, TheSBSChecksLimitFootprintAndVolume)
{
    struct Case
    {
        const char* from;
        const char* to;
        std::vector<std::string> errors;
    };
    // The limits themselves are allowed, as the cases with 126.5 and 100000 show. The volume
    // report points to the root object, so only its GRID_IDX tells which grid is meant, and
    // 100000.5 is printed as 100000, which looks like a permitted value.
    const Case cases[] = {
        {R"("length": 127.6)", R"("length": 130)",
         {"ERROR: invalid value (range [126.5, 128.26 ] ), at { plate: { length: 130 } }"}},
        {R"("width": 85.6)", R"("width": 84.4)",
         {"ERROR: invalid value (range [84.5, 85.98 ] ), at { plate: { width: 84.4 } }"}},
        {R"("volume": 400)", R"("volume": 100000.5)",
         {"ERROR: GRID_IDX 1: volume out of range (0ul .. 100000ul): 100000, at { <JSON_OBJECT> }"}},
        {R"("volume": 400)", R"("volume": 100000)", {}},
        {R"("length": 127.6)", R"("length": 126.5)", {}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.to);
        const std::string text = Replaced(Plate96Text(), each.from, each.to);
        ODFObject_SBSPlate sbs("", "", 0);
        EXPECT_EQ(Texts(ReadDefinition(sbs, text)->errors()), each.errors);
        // The same text must pass as a plain plate, which shows that the report stems from the SBS
        // limits and not from the general ones.
        ODFObject_Plate plain("", "", 0);
        EXPECT_FALSE(ReadDefinition(plain, text)->HasErrors());
    }
    ODFObject_SBSPlate empty("", "", 0);
    const auto reader = ReadDefinition(empty, R"({"other":1})");
    // Each member looked up in the absent plate is reported too.
    const std::string expected = "ERROR: object was expected, at { plate: <MISSING_JSON_VALUE> }";
    EXPECT_EQ(Texts(reader->errors()),
              (std::vector<std::string>{R"(ERROR: key-value pair "plate" missing, at { <JSON_OBJECT> })", expected,
                                        expected, expected, expected, expected}));
}

TEST(ODFObject_PlateTest, CopiesHoldTheirOwnGrids)
{
    ODFObject_SBSPlate plate("p", "", 1);
    ReadDefinition(plate, Plate96Text());
    ODFObject_SBSPlate copy(plate);
    EXPECT_EQ(Written(copy), Written(plate));
    ODFObject_SBSPlate other("o", "", 2);
    // The target first holds the fifth built-in plate with a height of 48.5, so the assignment has
    // to replace existing grids, identity and height rather than fill an empty object.
    ReadDefinition(other, ODF_BuiltInPlates()[4].definition);
    other = plate;
    EXPECT_EQ(Written(other), Written(plate));
    EXPECT_EQ(other.identity().GetNameKey(), "p");
    EXPECT_EQ(other.GetTotalHeight(), 14.35);
}

TEST(ODFObject_PlateTest, DVDHSetsReplaceTheWellValuesOfTheirGrids)
{
    // The third entry repeats grid 1 and also carries a bad depth and a bad diameter. Its member
    // values are reported before the duplicate, and the first entry for grid 1 stays in force.
    const std::string set = R"({"platedvdh":{"gridsdvdh":[
        {"grid_idx":1,"depth":5,"volume":250,"diameter":[6,7],"grid_height":60,"isrectangular":1,"wellbsf":0.5},
        {"grid_idx":3,"depth":1,"volume":1,"diameter":[1,1],"grid_height":99,"isrectangular":0,"wellbsf":1},
        {"grid_idx":1,"depth":1001,"volume":1,"diameter":[0.4,1],"grid_height":10,"isrectangular":0,"wellbsf":1}]}})";
    ODFObject_Plate_DVDHSetValues values("v", "", 1);
    const auto reader = ReadDefinition(values, set);
    const std::string third = "{ platedvdh: { gridsdvdh: [ ... ,#2: { ";
    EXPECT_EQ(Texts(reader->errors()),
              (std::vector<std::string>{
                  "ERROR: invalid value (range [0, 1000 ] ), at " + third + "depth: 1001 } , ...] } }",
                  "ERROR: invalid value (range [0.5, 100 ] ), at " + third + "diameter: [ ... ,#0: 0.4 , ...] } , ...] } }",
                  "ERROR: GRID_IDX 1: multiply defined, at " + third + "<JSON_OBJECT> } , ...] } }"}));
    EXPECT_EQ(values.GetGridIndexes(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(values.GetLargestGridHeight(), 99.0);
    EXPECT_EQ(Written(values),
              R"({"PLATEDVDH":{"GRIDSDVDH":[{"DEPTH":5,"DIAMETER":[6,7],"GRID_HEIGHT":60,"GRID_IDX":1,"ISRECTANGULAR":1,)"
              R"("VOLUME":250,"WELLBSF":0.5},{"DEPTH":1,"DIAMETER":[1,1],"GRID_HEIGHT":99,"GRID_IDX":3,)"
              R"("ISRECTANGULAR":0,"VOLUME":1,"WELLBSF":1}]}})");
    // The value -1 serves as a marker: a getter asked for a grid index the set does not hold
    // leaves its output argument untouched.
    double number = -1.0;
    values.GetDepth(2, number);
    EXPECT_EQ(number, -1.0);
    values.GetGridHeight(3, number);
    EXPECT_EQ(number, 99.0);

    // The plate has grid 1 only, so the set's values for grid 3 find no target. That is why the
    // total height becomes 60 from grid 1 and not 99, the largest height in the set.
    ODFObject_SBSPlate plate("", "", 0);
    ReadDefinition(plate, ODF_BuiltInPlates()[2].definition);
    plate.ApplyDVDHSetValues(values);
    const ODF_PlateGrid& grid = *plate.GetGrid(1);
    EXPECT_EQ(grid.depth, 5.0);
    EXPECT_EQ(grid.volume, 250.0);
    EXPECT_EQ(grid.diameter, (ODF_Vector2D{6, 7}));
    EXPECT_TRUE(grid.isrectangular);
    EXPECT_EQ(grid.wellbsf, 0.5);
    EXPECT_EQ(grid.grid_height, 60.0);
    EXPECT_EQ(plate.GetTotalHeight(), 60.0);
    ODF_Vector2D diameter;
    plate.GetDiameter(1, diameter);
    EXPECT_EQ(diameter, (ODF_Vector2D{6, 7}));

    // Lower grids leave the plate's own height.
    ODFObject_PlateBase_DVDHSetValues low("", "", 0);
    ReadDefinition(low, R"({"platedvdh":{"gridsdvdh":[{"grid_idx":1,"depth":5,"volume":250,"diameter":[6,7],)"
                        R"("grid_height":10,"isrectangular":1,"wellbsf":0.5}]}})");
    // The total drops from 60 to 38 although the set asks for 10. It is worked out anew from the
    // plate's own height and the current set, and does not keep the earlier maximum.
    plate.ApplyDVDHSetValues(low);
    EXPECT_EQ(plate.GetTotalHeight(), 38.0);
}
