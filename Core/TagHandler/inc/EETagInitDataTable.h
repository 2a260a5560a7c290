#pragma once

#include <cstdint>

// The init data of the ACT messages that are out to a slave board, by a 32-bit reference: the message
// carries the reference, and the slave side, which runs in the same program, finds the contents with
// it. The proxy adds the contents before it sends the message and removes them when the exchange is
// over; the contents stay alive in their tag object meanwhile.
//
// Any thread; a lock guards the table.
namespace EETagInitDataTable
{
// A new reference (never 0) to size bytes at data.
uint32_t Add(const uint8_t* data, int32_t size);
// The contents of the reference; false when it names none.
bool Find(uint32_t reference, const uint8_t*& data, int32_t& size);
void Remove(uint32_t reference);
}  // namespace EETagInitDataTable
