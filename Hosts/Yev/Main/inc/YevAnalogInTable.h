#pragma once

#include <cstdint>
#include <span>

#include "LibraryForm.h"
#include "SyntaxTableEntry.h"

struct ParameterDescription;

// The commands of the interface box's analog input: its thirteen parameters in their registration
// order, and its own rows (the peak events and syncs, then the bypass and the actual values).
namespace YevAnalogInTable
{
constexpr int32_t TOKEN_OFFSET = LIBRARY_FORM ? 35500 : 0;
constexpr int32_t TOKEN_GPO5 = TOKEN_OFFSET + 22000;
constexpr int32_t TOKEN_GPO6 = TOKEN_OFFSET + 22002;
constexpr int32_t TOKEN_GPO7 = TOKEN_OFFSET + 22004;
constexpr int32_t TOKEN_MODE = TOKEN_OFFSET + 22006;
constexpr int32_t TOKEN_EVENTS = TOKEN_OFFSET + 22008;
constexpr int32_t TOKEN_SYNC = TOKEN_OFFSET + 22009;
constexpr int32_t TOKEN_EVENTS_QUERY = TOKEN_OFFSET + 22010;
constexpr int32_t TOKEN_SYNC_QUERY = TOKEN_OFFSET + 22011;
constexpr int32_t TOKEN_GPO0 = TOKEN_OFFSET + 22012;
constexpr int32_t TOKEN_GPO4 = TOKEN_OFFSET + 22020;
constexpr int32_t TOKEN_PEAK_WIDTH = TOKEN_OFFSET + 22100;
constexpr int32_t TOKEN_BYPASS = TOKEN_OFFSET + 22102;
constexpr int32_t TOKEN_BYPASS_QUERY = TOKEN_OFFSET + 22103;
constexpr int32_t TOKEN_INPUT_QUERY = TOKEN_OFFSET + 22104;
constexpr int32_t TOKEN_UNIT = TOKEN_OFFSET + 22105;
constexpr int32_t TOKEN_RANGE = TOKEN_OFFSET + 22107;
constexpr int32_t TOKEN_VOLTAGE_QUERY = TOKEN_OFFSET + 22109;
constexpr int32_t TOKEN_STORE = TOKEN_OFFSET + 22110;

std::span<const ParameterDescription* const> parameters();
std::span<const SyntaxTableEntry> eventRows();
std::span<const SyntaxTableEntry> valueRows();
// The output pin (8 to 15 for GPO0 to GPO7) of a PDET:GPOn set token; -1 for another token.
int32_t outputPin(int32_t token);
}  // namespace YevAnalogInTable
