#pragma once

#include <cstdint>

#include "LibraryForm.h"

// The parameters of the supply outputs: the outputs' settings "DQN:ON5" and "DQN:ON24", owned by the
// connector process, and whether a method needs them, "DQN:NEED5" and "DQN:NEED24", owned by the event
// controller.
namespace VoltageParameters
{
// The set tokens; each query token is one above.
constexpr int32_t ON5 = 16900 + (LIBRARY_FORM ? 37500 : 0);
constexpr int32_t ON24 = 16902 + (LIBRARY_FORM ? 37500 : 0);
constexpr int32_t NEED5 = 16908 + (LIBRARY_FORM ? 37500 : 0);
constexpr int32_t NEED24 = 16910 + (LIBRARY_FORM ? 37500 : 0);

void registerAll(const char* owner);
void unregisterAll(const char* owner);
}  // namespace VoltageParameters
