#pragma once

#include <cstdint>

// The commands of the line process and its two parameters, "REMD" (the pulse length, in 0.01 units)
// and "REMO:PEAKTRIGGER:CONFIG" (the peak line's sync pair 1 to 4).
namespace QTNCommandTable
{
enum Token : int32_t
{
    PULSE = 11500,
    LINE = 11501,
    PULSE_LENGTH = 11502,
    PEAK_CONFIG = 11504,
    PEAK_SEND_SYNC = 11506,
    DELAY = 11528,
};

// Registers the two parameters with the block's parameter handler under owner.
void registerAll(const char* owner);
void unregisterPulseLength(const char* owner);
// Registers the 26 command rows with the block's parser.
void registerCommands();
}  // namespace QTNCommandTable
