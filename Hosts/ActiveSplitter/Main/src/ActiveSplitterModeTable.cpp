/*
 * Holds the switching modes of each supported valve and finds them by part number. The tables are
 * constants with static storage, so the spans handed out stay valid while the program runs. A
 * row's index is its mode number and row 0 is the rest row, so inserting a row in the middle
 * renumbers the modes after it.
 */
#include "ActiveSplitterModeTable.h"

#include <array>
#include <vector>

namespace
{
using Row = ActiveSplitterModeTable::Row;

constexpr size_t PART_NUMBER_LENGTH = 9;
constexpr double STEP_HZ = 0.2;
constexpr int STEPS = 10;

// Ten rows of 0.2 to 2 Hz at one pair of positions.
void addSteps(std::vector<Row>& rows, uint16_t first, uint16_t second, uint32_t groove)
{
    for (int k = 1; k <= STEPS; ++k)
        rows.push_back({STEP_HZ * k, first, second, groove});
}

void addRows(std::vector<Row>& rows, std::initializer_list<double> frequencies, uint16_t first, uint16_t second,
             uint32_t groove)
{
    for (const double frequency : frequencies)
        rows.push_back({frequency, first, second, groove});
}

std::vector<Row> table2041()
{
    // Modes 1 to 10 switch between positions 1 and 2, 11 to 20 between 5 and 6, and 21 to 30
    // between 3 and 4; mode 13 is 0.6 Hz at 5 and 6.
    std::vector<Row> rows{{0, 1, 0, 18}};
    addSteps(rows, 1, 2, 18);
    addSteps(rows, 5, 6, 30);
    addSteps(rows, 3, 4, 60);
    return rows;
}

std::vector<Row> table2042()
{
    std::vector<Row> rows{{0, 1, 0, 20}};
    addSteps(rows, 1, 2, 20);
    addSteps(rows, 3, 4, 100);
    addSteps(rows, 5, 6, 300);
    addRows(rows, {0.25, 0.3, 0.35, 0.5}, 1, 2, 20);
    return rows;
}

std::vector<Row> table2043()
{
    std::vector<Row> rows{{0, 1, 0, 20}};
    addRows(rows, {2, 1.5, 1.1, 0.8}, 5, 6, 200);
    addRows(rows, {1.95, 1.4, 1, 0.7, 0.5}, 3, 4, 60);
    addRows(rows, {2, 1.35, 0.9, 0.6, 0.4}, 1, 2, 10);
    return rows;
}

struct Table
{
    const char* partNumber;
    std::vector<Row> rows;
};

// Built before main, so that no thread builds them.
const std::array<Table, 4> TABLES = {{{"4710-2041", table2041()},
                                      {"4710-2042", table2042()},
                                      {"4710-2043", table2043()},
                                      {"4710-2044", table2042()}}};
}  // namespace

namespace ActiveSplitterModeTable
{
std::span<const Row> forPartNumber(const std::string& partNumber)
{
    // Only the first nine characters of the argument count, so a suffix after them still matches,
    // while a shorter or empty number finds nothing.
    for (const Table& table : TABLES)
        if (partNumber.compare(0, PART_NUMBER_LENGTH, table.partNumber) == 0)
            return table.rows;
    return {};
}

uint16_t halfCycleMs(double frequency)
{
    // The fraction is cut off: 0.2 Hz gives 2500 ms and 1.5 Hz gives 333 ms. The frequency must
    // not be 0, so the rest row has to be handled before calling this.
    return static_cast<uint16_t>(1000.0 / frequency * 0.5);
}
}  // namespace ActiveSplitterModeTable
