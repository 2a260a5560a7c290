#pragma once

#include "ODF_JsonKey.h"

// The member names of plate definitions, their grids and their sets of DVDH values.
namespace ODF_PlateJsonKeys
{
extern const ODF_JsonKey grids;
extern const ODF_JsonKey gridsdvdh;
extern const ODF_JsonKey height;
extern const ODF_JsonKey length;
extern const ODF_JsonKey plate;
extern const ODF_JsonKey platedvdh;
extern const ODF_JsonKey rcrangeoverlap;
extern const ODF_JsonKey width;
extern const ODF_JsonKey depth;
extern const ODF_JsonKey diameter;
extern const ODF_JsonKey grid_distance;
extern const ODF_JsonKey grid_height;
extern const ODF_JsonKey grid_idx;
extern const ODF_JsonKey grid_num_points;
extern const ODF_JsonKey grid_offset;
extern const ODF_JsonKey grid_offsetshift_evenrc;
extern const ODF_JsonKey grid_type;
extern const ODF_JsonKey idxaddress_global;
extern const ODF_JsonKey idxaddress_meander;
extern const ODF_JsonKey idxaddress_origin;
extern const ODF_JsonKey idxaddress_runsfastincolumns;
extern const ODF_JsonKey idxaddress_start_idx;
extern const ODF_JsonKey isFunnel;
extern const ODF_JsonKey isindexaddressed;
extern const ODF_JsonKey pusherTouch;
extern const ODF_JsonKey isrectangular;
extern const ODF_JsonKey issealed;
extern const ODF_JsonKey rc_origin;
extern const ODF_JsonKey rc_start_idx;
extern const ODF_JsonKey volume;
extern const ODF_JsonKey wellbsf;
} // namespace ODF_PlateJsonKeys
