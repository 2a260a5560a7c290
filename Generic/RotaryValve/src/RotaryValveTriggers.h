/*
 * Lists the event numbers as arrays to be read with the valve index, where indexes 0 and 1 often
 * share a number.
 */
#pragma once

#include <cstdint>

// The event-controller triggers of the three valve indexes that the valve process sends.
namespace RotaryValveTriggers
{
constexpr int32_t RESET_DONE[3] = {347, 347, 348};
constexpr int32_t INIT_DONE[3] = {349, 349, 350};
constexpr int32_t INIT_ERROR[3] = {372, 372, 373};
constexpr int32_t DETECTED[3] = {345, 345, 346};
constexpr int32_t POD_PRESENT[3] = {354, 354, 355};
// Unlike the entries above, each index has its own number; it goes to sendEvent, not sendTrigger.
constexpr int32_t PATH_MAP_EVENT[3] = {440, 441, 442};
constexpr int32_t LOCK[3] = {376, 376, 378};
constexpr int32_t UNLOCK[3] = {377, 377, 379};
constexpr int32_t REMOTE_ALLOWED[3] = {384, 384, 385};
constexpr int32_t REMOTE_NOT_ALLOWED[3] = {386, 386, 387};
// Start-up sends this as a value inside the EV_CONFIG event, not as a trigger.
constexpr int32_t TORVILAN_HARDWARE[3] = {2, 2, 3};
constexpr int32_t VLOD_WAIT_START[3] = {356, 358, 360};
constexpr int32_t VLOD_WAIT_END[3] = {357, 359, 361};
constexpr int32_t VINJ_WAIT_START[3] = {362, 364, 366};
constexpr int32_t VINJ_WAIT_END[3] = {363, 365, 367};
}  // namespace RotaryValveTriggers
