/*
 * Builds the JSON texts of the default racks and sends them to the object-definition device. Small
 * helpers paste text fragments into one JSON object per rack, and MakeDefinitions files each
 * finished text under one or more names, paired with the type name taken from the type's
 * descriptor. The resulting list is built once and then shared read-only by the sender and other
 * callers. Nothing here parses the JSON, so a misplaced bracket or comma shows only when a text is
 * read back. The order of the list is the order of sending, and callers may index into it.
 */
#include "DefaultRackDefinitions.h"

#include "ODFObject_PelkoFunctionalRack.h"
#include "ODFObject_PelkoRack.h"
#include "ODFObject_PelkoWashPort.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_TypeRegistration.h"
#include "ObjectDefinitionFactory.h"

namespace
{
// Three marks of radius 4 that most racks of one container position carry.
const char* const REFMARKS_A = R"([{"pos":[0,-95],"radius":4.0},{"pos":[-44,95],"radius":4.0},{"pos":[44,95],"radius":4.0}])";

// Wraps the members in the outer object and closes both braces, so callers pass a bare member list
// without a trailing comma. The key is the same for wash port and home position racks too; what
// tells the types apart is the typeName stored beside the text.
std::string Rack(const std::string& members)
{
    return R"({"q4msamplerbimzelrack":{)" + members + "}}";
}

// A tube rack: one plate place holding a plate of one grid of tubes.
std::string TubeRack(const char* points, const char* offset, const char* distance, const char* depth,
                     const char* volume, const char* diameter)
{
    // The arguments go in as raw JSON, so each must already be valid there: "[5,2]" for a pair,
    // "149" for a number. The first literal is made a std::string because two character pointers
    // cannot be added. The closing run ends, in this order, the grid, the grid list, the plate,
    // the location and the location list.
    return Rack(std::string(R"("trayspan":1,"rackspan":1,"locations":[{"location_idx":1,"offset":[0,0],"zoffset":0,)"
                            R"("rotation":2,"plate":{"rcrangeoverlap":0,"length":210,"width":109,"grids":[{"grid_type":3,)"
                            R"("grid_idx":1,"grid_num_points":)") +
                points + R"(,"grid_offset":)" + offset + R"(,"grid_distance":)" + distance +
                R"(,"rc_origin":3,"isindexaddressed":0,"depth":)" + depth + R"(,"volume":)" + volume +
                R"(,"diameter":)" + diameter +
                R"(,"isrectangular":0,"wellbsf":1,"grid_height":160}]}}],"refmarks":)" + REFMARKS_A);
}

// A rack of one place that a wellplate is set down on.
std::string WellplateRack(const char* refmarks)
{
    // Here the location carries a plateloadinglocation instead of a plate, so it has no grid of
    // its own. The refmarks argument must be a complete JSON array, since it is the last member
    // before the closing braces.
    return Rack(std::string(R"("trayspan":1,"rackspan":1,"locations":[{"location_idx":1,"offset":[-42.56,-63.88],)"
                            R"("zoffset":-42.0,"rotation":2,"plateloadinglocation":{"maxheight":50}}],"refmarks":)") +
                refmarks);
}

std::string ThreeWellplateRack()
{
    std::string locations;
    int index = 0;
    // The three places are 135 apart in the second coordinate: -88.88, 46.12, 181.12.
    for (const char* offset : {"[-42.74,-88.88]", "[-42.74,46.12]", "[-42.74,181.12]"})
    {
        // The comma goes before each entry except the first, because JSON allows none after the
        // last. The zero-based counter becomes the one-based location_idx, giving 1, 2 and 3.
        locations += std::string(index == 0 ? "" : ",") + R"({"location_idx":)" + std::to_string(index + 1) +
                     R"(,"offset":)" + offset + R"(,"zoffset":-51.5,"rotation":2,"plateloadinglocation":{"maxheight":50}})";
        ++index;
    }
    return Rack(R"("trayspan":1,"rackspan":2,"locations":[)" + locations +
                R"(],"refmarks":[{"pos":[0,40.5],"radius":4.0},{"pos":[0,179.5],"radius":4.0}])");
}

// A location of the wash port: one plate of 10 x 10 with a single point.
std::string WashPortPlace(int index, const char* offset, const char* gridType, const char* depth, const char* diameter)
{
    // The result is one complete location object without a separator; the caller puts the commas
    // between places. Only the index is a number here, the other arguments are pasted in as JSON
    // text.
    return std::string(R"({"location_idx":)") + std::to_string(index) + R"(,"offset":)" + offset +
           R"(,"zoffset":5.6,"rotation":1,"plate":{"rcrangeoverlap":0,"length":10,"width":10,"grids":[{"grid_type":)" +
           gridType + R"(,"grid_idx":1,"grid_num_points":[1,1],"grid_offset":[0,0],"grid_distance":[0,0],"rc_origin":1,)"
                      R"("isindexaddressed":0,"depth":)" +
           depth + R"(,"volume":0,"diameter":)" + diameter +
           R"(,"isrectangular":0,"wellbsf":1,"grid_height":5}]}})";
}

std::string WashPortRack()
{
    // The location_idx values are 1, 2, 3 and 10, so the last place is found by its index 10 and
    // not by its position in the list. It is written out in full because its plate holds two
    // grids, which WashPortPlace cannot express.
    return Rack(
        std::string(R"("trayspan":1,"rackspan":1,"extensionlo":[1.6,2.2],"extensionhi":[106,45],)"
                    R"("refmarks":[{"pos":[5.7,39.25],"radius":4.0},{"pos":[54.75,15.76],"radius":4.0}],"locations":[)") +
        WashPortPlace(1, "[1.7,2.7]", "131072", "0", "[10,10]") + "," +
        WashPortPlace(2, "[26.3,4.2]", "16973824", "154", "[3.5,3.5]") + "," +
        WashPortPlace(3, "[46.24,2.3]", "262144", "37.4", "[5,5]") + "," +
        R"({"location_idx":10,"offset":[40.5,4.2],"zoffset":3.8,"rotation":1,"plate":{"rcrangeoverlap":0,)"
        R"("length":65.31,"width":40.75,"grids":[)"
        R"({"grid_type":16777218,"grid_idx":1,"grid_num_points":[4,1],"grid_offset":[20.3,0],"grid_distance":[15,0],)"
        R"("rc_origin":1,"isindexaddressed":0,"depth":33.2,"volume":2000,"diameter":[9.6,9.6],"isrectangular":0,)"
        R"("wellbsf":1,"grid_height":5},)"
        R"({"grid_type":16777218,"grid_idx":2,"grid_num_points":[5,1],"rc_start_idx":[1,2],)"
        R"("grid_offsetshift_evenrc":[0,19],"grid_offset":[0,21.74],"grid_distance":[13.75,0],"rc_origin":1,)"
        R"("isindexaddressed":0,"depth":38.8,"volume":6000,"diameter":[19.6,19.6],"isrectangular":0,"wellbsf":1,)"
        R"("grid_height":5}]}}])");
}

// The robot's home positions: four single points.
std::string HomePositionRack()
{
    std::string locations;
    int index = 0;
    // std::pair deduces const char* from the string literals, so all four entries have one type
    // although their texts differ in length; the braced list needs that. The order fixes the
    // location_idx: the first pair becomes 1, the last 4.
    for (const auto& [offset, gridType] : {std::pair{"[-140.0,-15.0]", "65536"}, std::pair{"[145,-345]", "32505856"},
                                           std::pair{"[-151,-227]", "49283072"}, std::pair{"[78,-129.9]", "14680064"}})
    {
        locations += std::string(index == 0 ? "" : ",") + R"({"location_idx":)" + std::to_string(index + 1) +
                     R"(,"offset":)" + offset +
                     R"(,"zoffset":0,"rotation":1,"plate":{"rcrangeoverlap":0,"length":10,"width":10,"grids":[{)"
                     R"("grid_type":)" +
                     gridType +
                     R"(,"grid_idx":1,"grid_num_points":[1,1],"rc_start_idx":[1,1],"grid_offset":[0,0],)"
                     R"("grid_distance":[0,0],"rc_origin":1,"isindexaddressed":0,"depth":0,"volume":0,)"
                     R"("diameter":[1,1],"isrectangular":0,"wellbsf":1,"grid_height":5}]}})";
        ++index;
    }
    return Rack(R"("trayspan":1,"rackspan":1,"refmarks":[],"locations":[)" + locations + "]");
}

std::vector<DefaultRackDefinition> MakeDefinitions()
{
    const std::string rack = ODFObject_PelkoRack::typeDescriptor.typeName();
    // The values are kept as text because they go into the JSON unchanged; std::to_string would
    // turn 28.2 into 28.200000.
    struct Tube
    {
        const char* number;
        const char* title;
        const char* points;
        const char* offset;
        const char* distance;
        const char* depth;
        const char* volume;
        const char* diameter;
    };
    // Each grid is centred on the 210 x 109 plate, which is a quick check for a changed row. For
    // P5120-60015 the last tube lies at 27 + 4 * 39 = 183, leaving 27 of 210, and across at 35 +
    // 39 = 74, leaving 35 of 109. The depth is one less than the length in the title, such as 149
    // for 150.
    const Tube tubes[] = {
        {"P5120-60015", "Tube Container 30 x 150", "[5,2]", "[27,35]", "[39,39]", "149", "78000", "[28.2,28.2]"},
        {"P5120-60020", "Tube Container 30 x 150 C", "[4,2]", "[45,34.5]", "[40,40]", "149", "78000", "[28.2,28.2]"},
        {"P5120-60058", "Tube Container 30 x 100", "[5,2]", "[27,35]", "[39,39]", "99", "50000", "[28.2,28.2]"},
        {"P5120-60057", "Tube Container 30 x 100 C", "[4,2]", "[45,34.5]", "[40,40]", "99", "50000", "[28.2,28.2]"},
        {"P5120-60025", "Tube Container 25 x 150", "[6,3]", "[30,24.5]", "[30,30]", "149", "55000", "[23,23]"},
        {"P5120-60030", "Tube Container 25 x 150 C", "[5,3]", "[45,24.5]", "[30,30]", "149", "55000", "[23,23]"},
        {"P5120-60035", "Tube Container 25 x 100", "[6,3]", "[30,24.5]", "[30,30]", "99", "35000", "[23,23]"},
        {"P5120-60040", "Tube Container 25 x 100 C", "[5,3]", "[45,24.5]", "[30,30]", "99", "35000", "[23,23]"},
        {"P5120-60129", "Tube Container 16 x 150", "[9,4]", "[21,23]", "[21,21]", "149", "21000", "[14,14]"},
        {"P5120-60130", "Tube Container 16 x 150 C", "[7,4]", "[39,21.5]", "[22,22]", "149", "21000", "[14,14]"},
        {"P5120-60055", "Tube Container 16 x 100", "[9,4]", "[21,23]", "[21,21]", "99", "13000", "[14,14]"},
        {"P5120-60056", "Tube Container 16 x 100 C", "[7,4]", "[39,21.5]", "[22,22]", "99", "13000", "[14,14]"},
        {"P5120-60131", "Tube Container 12 x 150", "[12,6]", "[22.5,17]", "[15,15]", "149", "11000", "[11,11]"},
        {"P5120-60132", "Tube Container 12 x 150 C", "[9,5]", "[37,20.5]", "[17,17]", "149", "11000", "[11,11]"},
        {"P5120-60045", "Tube Container 12 x 100", "[12,6]", "[22.5,17]", "[15,15]", "99", "8000", "[11,11]"},
        {"P5120-60050", "Tube Container 12 x 100 C", "[9,5]", "[37,20.5]", "[17,17]", "99", "8000", "[11,11]"},
    };
    std::vector<DefaultRackDefinition> definitions;
    // Every name gets an entry with its own copy of the text, in the order given, so names of one
    // rack stand next to each other in the list.
    const auto add = [&](std::initializer_list<std::string> names, const std::string& typeName, const std::string& text) {
        for (const std::string& name : names)
            definitions.push_back({name, typeName, text});
    };
    // Each tube rack is filed first under its bare number and then under number and title, so the
    // 16 rows fill entries 0 to 31.
    for (const Tube& tube : tubes)
        add({tube.number, std::string(tube.number) + " " + tube.title}, rack,
            TubeRack(tube.points, tube.offset, tube.distance, tube.depth, tube.volume, tube.diameter));
    // Two part numbers share this one layout, so four names carry the same text, in entries 32 to
    // 35.
    add({"P5120-60051", "P5120-60051 Wellplate Container 3", "P5120-60052", "P5120-60052 Wellplate Container 3 C"}, rack,
        ThreeWellplateRack());
    add({"P5120-60053", "P5120-60053 Wellplate Container 1"}, rack, WellplateRack(REFMARKS_A));
    add({"P5120-60054", "P5120-60054 Wellplate Container 1 C"}, rack,
        WellplateRack(R"([{"pos":[0,-83],"radius":4.0},{"pos":[-32,83],"radius":4.0},{"pos":[32,83],"radius":4.0}])"));
    add({"P5120-60415"}, ODFObject_PelkoWashPort::typeDescriptor.typeName(), WashPortRack());
    add({"P5120-HomePos"}, ODFObject_PelkoFunctionalRack::typeDescriptor.typeName(), HomePositionRack());
    return definitions;
}
}  // namespace

const std::vector<DefaultRackDefinition>& DefaultRackDefinitions()
{
    // Initialised on the first call, which C++ guards against concurrent callers. Building it
    // then, instead of at namespace scope, keeps the reads of the type descriptors out of the
    // unordered start-up of other source files' statics.
    static const std::vector<DefaultRackDefinition> definitions = MakeDefinitions();
    return definitions;
}

void buildDefaultRackDefinitions()
{
    // The types go first because each definition refers to its type by name only. Every call of
    // this function sends the whole sequence again; nothing remembers an earlier one.
    for (const ODF_TypeDescriptor* type : {&ODFObject_PelkoRack::typeDescriptor, &ODFObject_PelkoWashPort::typeDescriptor,
                                           &ODFObject_PelkoFunctionalRack::typeDescriptor})
        ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_TypeRegistration(type));
    // The character pointers point into the static list, so they stay valid until exit, however
    // late a signal is handled.
    for (const DefaultRackDefinition& definition : DefaultRackDefinitions())
        ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_ObjectDefinition(
            "default", definition.name.c_str(), definition.typeName.c_str(), definition.text.c_str(), false));
}
