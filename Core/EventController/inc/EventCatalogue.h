#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The program's catalogue, ascending by number.
extern const Row ROWS[];
extern const size_t ROW_COUNT;
// The shared library's catalogue is the program's without the rows of these numbers, with its own rows.
extern const int32_t LIBRARY_LEFT_OUT[];
extern const size_t LIBRARY_LEFT_OUT_COUNT;
extern const Row LIBRARY_OWN_ROWS[];
extern const size_t LIBRARY_OWN_ROW_COUNT;

// The shared library's catalogue, ascending by number; made at the first call.
const std::vector<Row>& libraryRows();

// The row of the number in this build's catalogue (the library's in the library form); null when it
// has none.
const Row* find(int32_t number);
// The name of the number's row; "???" when the catalogue has none.
const char* nameOf(int32_t number);
}  // namespace EventCatalogue
