#include "EventCatalogue.h"

#include "LibraryForm.h"

#include <algorithm>

const std::vector<EventCatalogue::Row>& EventCatalogue::libraryRows()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> made;
        const int32_t* leftOutEnd = LIBRARY_LEFT_OUT + LIBRARY_LEFT_OUT_COUNT;
        for (size_t place = 0; place < ROW_COUNT; ++place)
            if (std::find(LIBRARY_LEFT_OUT, leftOutEnd, ROWS[place].number) == leftOutEnd)
                made.push_back(ROWS[place]);
        made.insert(made.end(), LIBRARY_OWN_ROWS, LIBRARY_OWN_ROWS + LIBRARY_OWN_ROW_COUNT);
        std::stable_sort(made.begin(), made.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
        return made;
    }();
    return rows;
}

const EventCatalogue::Row* EventCatalogue::find(int32_t number)
{
    const Row* begin = ROWS;
    const Row* end = ROWS + ROW_COUNT;
    if (LIBRARY_FORM)
    {
        begin = libraryRows().data();
        end = begin + libraryRows().size();
    }
    const Row* row = std::find_if(begin, end, [number](const Row& each) { return each.number == number; });
    return row != end ? row : nullptr;
}

const char* EventCatalogue::nameOf(int32_t number)
{
    const Row* row = find(number);
    return row != nullptr ? row->name : "???";
}
