#pragma once

#include <cstdint>
#include <vector>

#include "ParameterDescription.h"
#include "SyntaxTableEntry.h"

// The FRACCOL command set of a fraction-collection process: the descriptions of its 59 parameters in
// their registration order (the first 13 programmable in the time table) and its seven lists of direct
// commands. Built once at first use, read-only after; any thread may read it.
class FractionCollectionCommandTable
{
public:
    static constexpr uint32_t TIME_TABLE_PARAMETERS = 13;

    static const std::vector<ParameterDescription>& parameters();
    // The direct commands, list by list in their registration order.
    static const std::vector<std::vector<SyntaxTableEntry>>& syntaxLists();
};
