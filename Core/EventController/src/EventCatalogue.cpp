#include "EventCatalogue.h"

const EventCatalogue::Row* EventCatalogue::find(int32_t number)
{
    for (size_t place = 0; place < ROW_COUNT; ++place)
        if (ROWS[place].number == number)
            return &ROWS[place];
    return nullptr;
}

const char* EventCatalogue::nameOf(int32_t number)
{
    const Row* row = find(number);
    return row != nullptr ? row->name : "???";
}
