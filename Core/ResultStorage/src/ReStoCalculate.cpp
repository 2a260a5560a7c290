#include "ReStoCalculate.h"

#include "Assertion.h"

uint32_t ReStoCalculate::MultipleOfTheBlockSize(uint32_t bytes)
{
    if (bytes == 0)
    {
        PANIC("ReStoCalculate::MultipleOfTheBlockSize(");
        return 0;
    }
    return NumberOfNeededBlocks(bytes) * BLOCK_SIZE;
}

uint32_t ReStoCalculate::NumberOfNeededBlocks(uint32_t bytes)
{
    if (bytes == 0)
    {
        PANIC("ReStoCalculate::NumberOfNeededBlocks(");
        return 0;
    }
    return bytes / BLOCK_SIZE + (bytes % BLOCK_SIZE != 0 ? 1 : 0);
}

void ReStoDef::NextConsecNumber(uint32_t& number)
{
    ++number;
    if (static_cast<int32_t>(number) < 0)
        number = 1;
}

bool ReStoDef::ConsecInRange(uint32_t first, uint32_t last, uint32_t number)
{
    if (first <= last)
        return first <= number && number <= last;
    return number >= first || number <= last;
}
