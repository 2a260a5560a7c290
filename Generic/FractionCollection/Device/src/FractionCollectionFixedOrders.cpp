#include "FractionCollectionFixedOrders.h"

#include <algorithm>
#include <cstdlib>

namespace
{
using Cell = FractionCollectionFixedOrders::Cell;

constexpr int32_t LARGE_ROWS = 17;
constexpr int32_t LARGE_COLUMNS = 12;
constexpr int32_t LARGE_SECOND_COLUMNS = 11;
constexpr int32_t SMALL_ROWS = 5;
constexpr int32_t SMALL_COLUMNS = 6;

void add(std::vector<Cell>& order, int32_t unit, int32_t row, int32_t column)
{
    order.push_back({1, 1, unit, row, column});
}

// The rows from..to of one column of a unit, either way.
void addColumn(std::vector<Cell>& order, int32_t unit, int32_t column, int32_t rows, bool upwards)
{
    for (int32_t step = 1; step <= rows; ++step)
        add(order, unit, upwards ? step : rows + 1 - step, column);
}

// The columns of one row of a unit, either way.
void addRow(std::vector<Cell>& order, int32_t unit, int32_t row, int32_t columns, bool upwards)
{
    for (int32_t step = 1; step <= columns; ++step)
        add(order, unit, row, upwards ? step : columns + 1 - step);
}

bool isOdd(int32_t value)
{
    return value % 2 != 0;
}
}  // namespace

FractionCollectionFixedOrders::FractionCollectionFixedOrders()
{
    // The tray of 215 positions.
    for (int32_t row = 1; row <= LARGE_ROWS; ++row)
    {
        addRow(large[0], 1, row, LARGE_COLUMNS, true);
        addRow(large[1], 1, row, LARGE_COLUMNS, isOdd(row));
    }
    addRow(large[0], 2, 1, LARGE_SECOND_COLUMNS, true);
    addRow(large[1], 2, 1, LARGE_SECOND_COLUMNS, false);
    for (int32_t column = 1; column <= LARGE_COLUMNS; ++column)
    {
        const bool second = column <= LARGE_SECOND_COLUMNS;
        addColumn(large[2], 1, column, LARGE_ROWS, true);
        if (second)
            add(large[2], 2, 1, column);
        if (isOdd(column))
        {
            addColumn(large[3], 1, column, LARGE_ROWS, true);
            if (second)
                add(large[3], 2, 1, column);
        }
        else
        {
            if (second)
                add(large[3], 2, 1, column);
            addColumn(large[3], 1, column, LARGE_ROWS, false);
        }
    }
    // The tray of 60 positions.
    for (int32_t unit = 1; unit <= 2; ++unit)
        for (int32_t row = 1; row <= SMALL_ROWS; ++row)
        {
            addRow(small[0], unit, row, SMALL_COLUMNS, true);
            addRow(small[1], unit, row, SMALL_COLUMNS, isOdd(row) == (unit == 1));
        }
    for (int32_t column = 1; column <= SMALL_COLUMNS; ++column)
    {
        addColumn(small[2], 1, column, SMALL_ROWS, true);
        addColumn(small[2], 2, column, SMALL_ROWS, true);
        const bool odd = isOdd(column);
        addColumn(small[3], odd ? 1 : 2, column, SMALL_ROWS, odd);
        addColumn(small[3], odd ? 2 : 1, column, SMALL_ROWS, odd);
    }
}

int32_t FractionCollectionFixedOrders::trayTypeOf(const std::string& unitTypeName)
{
    const auto holds = [&](const char* const* numbers) {
        return unitTypeName.find(numbers[0]) != std::string::npos || unitTypeName.find(numbers[1]) != std::string::npos;
    };
    if (holds(LARGE_TRAY_PART_NUMBERS))
        return LARGE_TRAY;
    if (holds(SMALL_TRAY_PART_NUMBERS))
        return SMALL_TRAY;
    return 0;
}

const std::vector<Cell>* FractionCollectionFixedOrders::order(int32_t trayType, int32_t scheme) const
{
    const int32_t magnitude = std::abs(scheme);
    if (magnitude < 1 || magnitude > 4 || (trayType != LARGE_TRAY && trayType != SMALL_TRAY))
        return nullptr;
    return trayType == LARGE_TRAY ? &large[magnitude - 1] : &small[magnitude - 1];
}

bool FractionCollectionFixedOrders::next(const std::vector<Cell>& order, const Cell& from, Cell& following)
{
    const auto found = std::find(order.begin(), order.end(), from);
    if (found == order.end() || std::next(found) == order.end())
        return false;
    following = *std::next(found);
    return true;
}
