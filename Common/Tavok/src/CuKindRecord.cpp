/*
 * Holds a kind of command unit under its name and owner pid; its buffer counts and sizes are set
 * after construction.
 */
#include "CuKindRecord.h"

CuKindRecord::CuKindRecord(const std::string& name, int32_t ownerPid) : name(name), ownerPid(ownerPid) {}

void CuKindRecord::setBuffers(uint8_t outCountValue, uint16_t outSizeValue, uint8_t inCountValue, uint16_t inSizeValue)
{
    outCount = outCountValue;
    outSize = outSizeValue;
    inCount = inCountValue;
    inSize = inSizeValue;
}
