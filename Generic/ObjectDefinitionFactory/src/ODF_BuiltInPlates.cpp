#include "ODF_BuiltInPlates.h"

const std::vector<ODF_BuiltInPlate>& ODF_BuiltInPlates()
{
    static const std::vector<ODF_BuiltInPlate> plates = {
        {"*96Morvane*",
         R"({"plate": {"length": 127.6, "width": 85.6, "grids": [{"grid_idx": 1, "grid_type": 1, "rc_origin": 3, "isindexaddressed": 0, )"
         R"("grid_offset": [14.4, 11.3], "grid_distance": [9, 9], "grid_num_points": [12, 8], "depth": 11.2, "volume": 400, "diameter": [8.5, 8.5], "isrectangular": 0, "wellbsf": 1, "grid_height": 14.35}]}})"},
        {"*384Morvane*",
         R"({"plate": {"length": 127.8, "width": 85.6, "grids": [{"grid_idx": 1, "grid_type": 1, "rc_origin": 3, "isindexaddressed": 0, )"
         R"("grid_offset": [12.15, 9.05], "grid_distance": [4.5, 4.5], "grid_num_points": [24, 16], "depth": 10.2, "volume": 80, "diameter": [3.7, 3.7], "isrectangular": 0, "wellbsf": 1, "grid_height": 14.35}]}})"},
        {"*54VialPlate*",
         R"({"plate": {"length": 127.6, "width": 85.6, "height": 38, "grids": [{"grid_idx": 1, "grid_type": 2, "rc_origin": 3, "isindexaddressed": 0, )"
         R"("grid_offset": [11.8, 10.3], "grid_distance": [13, 13], "grid_num_points": [9, 6], "depth": 29, "volume": 1500, "diameter": [9.2, 9.2], "isrectangular": 0, "wellbsf": 1, "grid_height": 36}]}})"},
        {"*40VialPlate*",
         R"({"plate": {"length": 127.7, "width": 85.7, "height": 33.8, "grids": [{"grid_idx": 1, "grid_type": 2, "rc_origin": 3, "isindexaddressed": 0, )"
         R"("grid_offset": [11.4, 12.9], "grid_distance": [15, 15], "grid_num_points": [8, 5], "depth": 29, "volume": 1500, "diameter": [9.2, 9.2], "isrectangular": 0, "wellbsf": 1, "grid_height": 43}]}})"},
        {"*15VialPlate*",
         R"({"plate": {"length": 127.6, "width": 85.6, "height": 48.5, "grids": [{"grid_idx": 1, "grid_type": 2, "rc_origin": 3, "isindexaddressed": 0, )"
         R"("grid_offset": [16.2, 19], "grid_distance": [23.8, 23.8], "grid_num_points": [5, 3], "depth": 34.1, "volume": 6000, "diameter": [19.6, 19.6], "isrectangular": 0, "wellbsf": 1, "grid_height": 43}]}})"},
    };
    return plates;
}
