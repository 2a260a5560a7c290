#pragma once

#include <cstdint>

// The event-controller registrations of the fraction-collector core, sent in INIT phase 2 from the main's
// thread to the block's controller (eventControllerPid) and, for its not-ready bit and start filter, to
// the block's fraction collection (collectionPid): the block's event groups, the module's conditions, the
// start-up rules, the not-ready conditions and start filters "ServiceMode" and "TubingInvalid", the
// service-mode machine "FraColService" with its two commands and the rules that let service mode begin
// only when no abort, reset, leak or analysis is under way and the robot is ready.
namespace FracColRules
{
constexpr int32_t CONDITION_TUBING_INVALID = 308;
constexpr int32_t CONDITION_SERVICE_MODE = 309;
constexpr int32_t EVENT_STARTUP = 136;
constexpr int32_t EVENT_STARTUP_DONE = 137;
constexpr int32_t EVENT_SERVICE_ACTIVE = 138;
constexpr int32_t EVENT_SERVICE_DONE = 139;
constexpr int32_t TOKEN_SERVICE_OFF = 17200;
constexpr int32_t TOKEN_SERVICE_ON = 17203;

void registerWith(int32_t eventControllerPid, int32_t collectionPid);
}  // namespace FracColRules
