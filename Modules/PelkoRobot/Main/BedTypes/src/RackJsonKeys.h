/*
 * Declares the shared JSON keys, so that reading and writing code name a member through the same
 * object and cannot drift apart in spelling. A new key needs a declaration here and a definition
 * in the source file.
 */
#pragma once

#include "ODF_JsonKey.h"

// The member names of rack definitions and their locations.
namespace RackJsonKeys
{
extern const ODF_JsonKey rack;
extern const ODF_JsonKey trayspan;
extern const ODF_JsonKey rackspan;
extern const ODF_JsonKey locations;
extern const ODF_JsonKey extensionlo;
extern const ODF_JsonKey extensionhi;
extern const ODF_JsonKey refmarks;
extern const ODF_JsonKey pos;
extern const ODF_JsonKey radius;
extern const ODF_JsonKey locationIdx;
extern const ODF_JsonKey offset;
extern const ODF_JsonKey zoffset;
extern const ODF_JsonKey rotation;
extern const ODF_JsonKey plateloadinglocation;
extern const ODF_JsonKey maxheight;
extern const ODF_JsonKey plate;
} // namespace RackJsonKeys
