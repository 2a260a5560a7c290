#pragma once

#include <cstdint>
#include <vector>

// A byte block in raw-data items: its length (int32), then the bytes. A read pass replaces the block
// with the bytes read; a length beyond the stream fails the pass.
void SerializeByteBlock(std::vector<uint8_t>& bytes, int32_t mode, uint8_t*& cursor, uint32_t& remaining);
