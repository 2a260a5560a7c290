#pragma once

#include <bitset>
#include <cstdint>
#include <string>

// The condition set of a block: 700 numbered on/off facts. Number 0 is never a condition (it ends the
// condition lists); usable numbers are 1 to 699.
constexpr size_t CONDITION_COUNT = 700;
using Conditions = std::bitset<CONDITION_COUNT>;

// "-" when no condition is set, else the set numbers from 1 upwards joined by ",".
std::string conditionText(const Conditions& conditions);
