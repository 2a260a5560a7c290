#pragma once

#include <cstdint>
#include <string>

// The text answer of "STAT?" from the event controller's five status values: each value named from its
// table, joined as "%s, %s, %s, %s, %s". A value outside its table shows that table's "NoDef".
namespace StatusSummary
{
constexpr int VALUE_COUNT = 5;

std::string format(const int32_t (&values)[VALUE_COUNT]);
}  // namespace StatusSummary
