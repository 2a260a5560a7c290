/*
 * Defines the JSON keys that the rack code shares. The header has to be included here: its extern
 * declarations give these constants external linkage, which a namespace-scope const lacks by
 * default. Constructors of static objects in other source files cannot rely on the keys being
 * built yet.
 */
#include "RackJsonKeys.h"

namespace RackJsonKeys
{
const ODF_JsonKey rack("q4msamplerbimzelrack", false);
const ODF_JsonKey trayspan("trayspan", false);
const ODF_JsonKey rackspan("rackspan", false);
const ODF_JsonKey locations("locations", false);
const ODF_JsonKey extensionlo("extensionlo", true);
const ODF_JsonKey extensionhi("extensionhi", true);
const ODF_JsonKey refmarks("refmarks", false);
const ODF_JsonKey pos("pos", false);
const ODF_JsonKey radius("radius", false);
const ODF_JsonKey locationIdx("location_idx", false);
const ODF_JsonKey offset("offset", false);
const ODF_JsonKey zoffset("zoffset", false);
const ODF_JsonKey rotation("rotation", false);
const ODF_JsonKey plateloadinglocation("plateloadinglocation", false);
const ODF_JsonKey maxheight("maxheight", false);
const ODF_JsonKey plate("plate", false);
} // namespace RackJsonKeys
