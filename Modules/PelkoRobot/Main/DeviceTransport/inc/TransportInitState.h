#pragma once

#include <cstdint>
#include <string>

// The init-state flags of the transport: which axes are referenced and range-checked.
namespace TransportInitState
{
constexpr uint32_t Y_REF = 0x001;
constexpr uint32_t T_REF = 0x002;
constexpr uint32_t Y_RANGE = 0x004;
constexpr uint32_t T_RANGE = 0x008;
constexpr uint32_t RANGE_BED = 0x100;
constexpr uint32_t REFERENCED_ALL = Y_REF | T_REF;
constexpr uint32_t RANGE_ALL = REFERENCED_ALL | Y_RANGE | T_RANGE;
constexpr uint32_t FULL = RANGE_ALL | RANGE_BED;

// The flags as the state dump lists them: "full," for the full set, else the largest complete group
// ("RANGE_ALL," or "REFERENCED_ALL,") or the single axis flags, then "RANGE_BED," when set; empty for none.
std::string text(uint32_t flags);
}  // namespace TransportInitState
