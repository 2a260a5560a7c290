#pragma once

#include <cstdint>

#include "LibraryForm.h"

// The connector's parameters: the configured mode "DQN:CFG" (core form only) and the mode a method
// requires, "DQN:MODE".
namespace DQNParameters
{
// The set tokens; each query token is one above.
constexpr int32_t CONFIGURATION = 18500 + (LIBRARY_FORM ? 37300 : 0);
constexpr int32_t REQUIRED_MODE = 18502 + (LIBRARY_FORM ? 37300 : 0);

void registerAll(const char* owner, bool withConfiguration);
void unregisterAll(const char* owner, bool withConfiguration);
}  // namespace DQNParameters
