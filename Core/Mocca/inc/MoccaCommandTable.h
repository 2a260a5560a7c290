#pragma once

#include <cstdint>

#include "SyntaxTableEntry.h"

// The command table of the block's run coordination (run timer, Mocca process, handshake, analysis
// repeater and the event controller's run commands), registered by the Mocca process in INIT phase 2.
// Read-only data.
namespace MoccaCommandTable
{
const SyntaxTableEntry* rows();
uint32_t rowCount();
}  // namespace MoccaCommandTable
