#pragma once

#include <cstdint>

// The event-controller objects of the column tag handler: the column-type condition with its filter and
// machines, and per location 0..7 (configured or not) the presence machine with its rules. p: the
// handler's parameters P1..P9.
namespace ColumnTagEventObjects
{
constexpr int32_t TRIGGER_TYPE_REQUIRED = 493;
constexpr int32_t TRIGGER_TYPE_NOT_REQUIRED = 494;
constexpr int32_t TRIGGER_TYPE_VALID = 495;
constexpr int32_t TRIGGER_TYPE_INVALID = 496;
constexpr int32_t TOKEN_TYPE_VALID_QUERY = 18106;

void define(int32_t eventControllerPid, const int32_t (&p)[9]);
}  // namespace ColumnTagEventObjects
