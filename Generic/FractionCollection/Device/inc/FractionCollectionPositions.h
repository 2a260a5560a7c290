#pragma once

#include <cstdint>

// The position table of a fraction-collection device: its trays, racks, collection units and their
// positions with the seven special positions. It is filled from the hardware side's bed configuration;
// until that is built the table holds nothing. Used on the thread of its device's process.
class FractionCollectionPositions
{
};
