#pragma once

#include <cstddef>
#include <cstdint>

// The names and texts of every event number of the system: a constant table, one row per number. The
// text of a row is the prefix of the event line of that event ("EV 10210"), for some rows followed by
// what the event's parameter means.
namespace EventCatalogue
{
struct Row
{
    char type;
    int32_t number;
    const char* name;
    const char* text;
};

extern const Row ROWS[];
extern const size_t ROW_COUNT;

// The row of the number; null when the catalogue has none.
const Row* find(int32_t number);
// The name of the number's row; "???" when the catalogue has none.
const char* nameOf(int32_t number);
}  // namespace EventCatalogue
