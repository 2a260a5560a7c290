#include "BedConfigResult.h"
#include "BedManagerCell.h"
#include "DeviceBedConfigMgr.h"
#include "UserAccessGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The user grids a rack's locations are mapped to when it is placed, by its locations and its position,
// and the tag data that the manager takes only once.
namespace
{
constexpr char TUBES[] = "P5120-60025";       // one location
constexpr char WELLPLATES[] = "P5120-60051";  // three locations at a front position

// "<drawer>,<container>=<HWPI>/L<location>" of every associated grid, drawers and containers in order.
std::vector<std::string> Associations(BedManagerCell& bed)
{
    std::vector<std::string> lines;
    bed.cell.InHost([&] {
        for (int32_t drawer = 1; drawer <= 3; ++drawer)
            for (int32_t container = 1; container <= 3; ++container)
            {
                UserAccessGrid* grid = nullptr;
                ASSERT_EQ(0, DeviceBedConfigMgr::getInstance()->findGrid(drawer, container, grid));
                if (grid->associated)
                    lines.push_back(std::to_string(drawer) + "," + std::to_string(container) + "=" +
                                    std::to_string(grid->HWPI) + "/L" + std::to_string(grid->locationIndex));
            }
    });
    return lines;
}

// One location goes to container 1 at a front position and to container 3 at a back one; three
// locations at a front position to containers 1, 2, 3 (a back position takes only the first); a grid
// already taken refuses the whole rack.
TEST(BedGridMappingTest, ARacksLocationsGoToTheGridsOfItsPosition)
{
    BedManagerCell bed;
    const struct
    {
        const char* name;
        std::vector<std::pair<int32_t, const char*>> racks;  // placed in turn, the last one's reply checked
        int32_t result;
        std::vector<std::string> grids;
    } cases[] = {
        {"tubes at the front", {{1, TUBES}}, 0, {"1,1=1/L0"}},
        {"tubes at the back", {{2, TUBES}}, 0, {"1,3=2/L0"}},
        {"wellplates at the front", {{3, WELLPLATES}}, 0, {"2,1=3/L0", "2,2=3/L1", "2,3=3/L2"}},
        {"wellplates at the back", {{6, WELLPLATES}}, 0, {"3,3=6/L0"}},
        {"both positions of a drawer", {{5, TUBES}, {6, TUBES}}, 0, {"3,1=5/L0", "3,3=6/L0"}},
        {"wellplates at the front behind tubes at the back", {{2, TUBES}, {1, WELLPLATES}},
         RE_USRACCGRID_LOC_ALREADYASSOC, {"1,3=2/L0"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        int32_t result = -1;
        for (const auto& [HWPI, rack] : each.racks)
            result = BedManagerCell::Place(HWPI, rack);
        EXPECT_EQ(each.result, result);
        EXPECT_EQ(each.grids, Associations(bed));
        for (const auto& [HWPI, rack] : each.racks)
            BedManagerCell::Clear(HWPI);
        EXPECT_TRUE(Associations(bed).empty());
    }
}

// The same tag data twice: the second is refused and changes nothing.
TEST(BedGridMappingTest, TheSameTagDataTwiceIsRefused)
{
    BedManagerCell bed;
    const ContainerTagDataBlock tag = BedManagerCell::RackTag(1, TUBES);
    EXPECT_EQ(0, BedManagerCell::Place(tag));
    EXPECT_EQ(RE_REDUNDANT_RFID_DATA, BedManagerCell::Place(tag));
    EXPECT_EQ(std::vector<std::string>{"1,1=1/L0"}, Associations(bed));
    EXPECT_EQ(0, BedManagerCell::Clear(1));
    EXPECT_TRUE(Associations(bed).empty());
}
}  // namespace
