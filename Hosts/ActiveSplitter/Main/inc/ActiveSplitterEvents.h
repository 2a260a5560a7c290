#pragma once

#include <cstdint>

// The active splitter's conditions, permanent errors, filter, not-ready entry, option condition, rules and
// state machines, registered with the block's event controller eventController in INIT phase 1: the
// start-up is done, and trigger 4 raised, once trigger 50 has cleared condition 291 and the valve has
// left its initialisation (292); the valve's triggers 536 to 543 set and clear its switching, presence,
// use in runs and drive failure.
void defineActiveSplitterEvents(int32_t eventController);
