#pragma once

#include <cstdint>

// The entries of a block's run-coordination values, made and removed with its Mocca process.
namespace MoccaBlockValues
{
// For the calling block.
void insert();
void remove(int32_t block);
}  // namespace MoccaBlockValues
