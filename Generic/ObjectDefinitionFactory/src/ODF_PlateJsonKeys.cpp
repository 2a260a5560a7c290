#include "ODF_PlateJsonKeys.h"

namespace ODF_PlateJsonKeys
{
const ODF_JsonKey grids("grids", false);
const ODF_JsonKey gridsdvdh("gridsdvdh", false);
const ODF_JsonKey height("height", true);
const ODF_JsonKey length("length", false);
const ODF_JsonKey plate("plate", false);
const ODF_JsonKey platedvdh("platedvdh", false);
const ODF_JsonKey rcrangeoverlap("rcrangeoverlap", true);
const ODF_JsonKey width("width", false);
const ODF_JsonKey depth("depth", false);
const ODF_JsonKey diameter("diameter", false);
const ODF_JsonKey grid_distance("grid_distance", false);
const ODF_JsonKey grid_height("grid_height", false);
const ODF_JsonKey grid_idx("grid_idx", false);
const ODF_JsonKey grid_num_points("grid_num_points", false);
const ODF_JsonKey grid_offset("grid_offset", false);
const ODF_JsonKey grid_offsetshift_evenrc("grid_offsetshift_evenrc", true);
const ODF_JsonKey grid_type("grid_type", false);
const ODF_JsonKey idxaddress_global("idxaddress_global", true);
const ODF_JsonKey idxaddress_meander("idxaddress_meander", true);
const ODF_JsonKey idxaddress_origin("idxaddress_origin", true);
const ODF_JsonKey idxaddress_runsfastincolumns("idxaddress_runsfastincolumns", true);
const ODF_JsonKey idxaddress_start_idx("idxaddress_start_idx", true);
const ODF_JsonKey isFunnel("isFunnel", true);
const ODF_JsonKey isindexaddressed("isindexaddressed", false);
const ODF_JsonKey pusherTouch("pusherTouch", true);
const ODF_JsonKey isrectangular("isrectangular", false);
const ODF_JsonKey issealed("issealed", true);
const ODF_JsonKey rc_origin("rc_origin", true);
const ODF_JsonKey rc_start_idx("rc_start_idx", true);
const ODF_JsonKey volume("volume", false);
const ODF_JsonKey wellbsf("wellbsf", false);
} // namespace ODF_PlateJsonKeys
