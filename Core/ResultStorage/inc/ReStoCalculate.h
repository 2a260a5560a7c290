#pragma once

#include <cstdint>

// The block arithmetic of the result storage: the medium is made of 512-byte blocks, and every object
// that travels to it occupies whole blocks. Any thread may call it.
class ReStoCalculate
{
public:
    static constexpr uint32_t BLOCK_SIZE = 512;

    // bytes rounded up to a multiple of the block size; 0 panics "ReStoCalculate::MultipleOfTheBlockSize("
    // and answers 0.
    static uint32_t MultipleOfTheBlockSize(uint32_t bytes);
    // The blocks that bytes occupy; 0 panics "ReStoCalculate::NumberOfNeededBlocks(" and answers 0.
    static uint32_t NumberOfNeededBlocks(uint32_t bytes);
};

// The consecutive numbers that a result source gives its records: 1 to 2147483647, then 1 again; 0
// means none. Any thread may call them.
namespace ReStoDef
{
// Advances number by one; after 2147483647 it becomes 1.
void NextConsecNumber(uint32_t& number);
// Whether number lies in the range first..last, which wraps when last is below first.
bool ConsecInRange(uint32_t first, uint32_t last, uint32_t number);
}  // namespace ReStoDef
