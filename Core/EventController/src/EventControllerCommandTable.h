#pragma once

#include <cstdint>

#include "SyntaxTableEntry.h"

// The commands that the event controller answers itself through its token actions and that no other
// process of the block registers: the leak state query (the remote-line commands that it answers come
// with the line process's table). Read-only data.
namespace EventControllerCommandTable
{
const SyntaxTableEntry* rows();
uint32_t rowCount();
}  // namespace EventControllerCommandTable
