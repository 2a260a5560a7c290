#pragma once

#include <cstdint>

// The firmware's own 15-bit random generator (0 to 32767) that new transponder ids are made from; one
// per program, seeded by the RF tag handler. Used by the handler's thread only.
namespace RFTagRandom
{
void Seed(uint32_t seed);
int32_t Next();
// rand() * 65536 + the low 32 bits of the millisecond clock + rand(), in 32 bits.
uint32_t NewId();
}  // namespace RFTagRandom
