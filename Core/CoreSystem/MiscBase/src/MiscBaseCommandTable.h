#pragma once

#include <cstdint>

#include "SyntaxTableEntry.h"

// The command rows of the dynamic misc base: its main list (tokens from TOKEN_FIRST, one per row, in
// order) and the row of the firmware load's state, and the core types on which each command works.
namespace MiscBaseCommandTable
{
enum Token : int32_t
{
    TOKEN_FIRST = 13900,
    TOKEN_LOAD_STATE = 14700,
};

const SyntaxTableEntry* mainRows();
uint32_t mainRowCount();
const SyntaxTableEntry& loadStateRow();
// Whether the command of the token works on the core type.
bool worksOn(int32_t token, int32_t coreType);
}  // namespace MiscBaseCommandTable
