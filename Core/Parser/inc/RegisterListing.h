#pragma once

#include <cstdint>
#include <string>

// Declares a listing keyword of producer at the list command unit process of the calling block
// (upper case, a colon allowed; frontPart: it also serves every keyword that begins with it). Producers
// call it from their own thread during start-up. A producer of -1, a keyword with a comma, blank or tab,
// or a block without list command unit process panics and declares nothing.
void RegisterListing(int32_t producer, const std::string& keyword, bool frontPart);

// The list command unit process of each block, through which RegisterListing reaches it. Any thread
// may call it; the table is locked.
namespace ListCuBlockMap
{
// Enters pid for its block ("Too many blocks" when full).
void insert(int32_t pid);
// Removes the entry of pid ("Block not found" when there is none).
void remove(int32_t pid);
// The pid of the calling block's process; 0 when the block has none.
int32_t find();
}  // namespace ListCuBlockMap
