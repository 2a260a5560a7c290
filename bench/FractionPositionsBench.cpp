// The fraction collection's position table and position lists: the table rebuilt from 100 unit
// configurations of 96 positions each; a full 360-byte list area written and read back (the CPU part of
// a save and a load, without the file writes); the next position in the worst case, a bed of 10 trays ×
// 4 racks × 4 units × 96 positions all full but the last.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "DeviceFractionCollection.h"
#include "FC_ForbiddenReserved.h"
#include "FC_PackCursor.h"
#include "ForbResvPosList.h"
#include "FractionBedConfigurationSig.h"
#include "FractionCollectionPosition.h"
#include "FractionCollectionPositions.h"

namespace
{
constexpr int UNITS = 100;
constexpr int AREA_SIZE = 360;

// The 100 messages are built before timing starts, so the measured loop holds the table's
// construction, the handling of the messages and the table's destruction, but not the making of
// their signals.
void TableRebuild(benchmark::State& state)
{
    ODF_PlateGrid grid;
    grid.grid_num_points = ODF_Vector2I{12, 8};
    grid.volume = 2000.0;
    std::vector<std::unique_ptr<FractionBedConfigurationSig>> messages;
    for (int unit = 0; unit < UNITS; ++unit)
    {
        // Units are spread as ten grid indexes on each of ten trays, so no two messages share
        // both: unit 37 gets grid_idx 8 on tray 4, unit 99 gets grid_idx 10 on tray 10.
        grid.grid_idx = unit % 10 + 1;
        messages.push_back(std::make_unique<FractionBedConfigurationSig>(15, grid, "Plate", unit / 10 + 1, 1,
                                                                        FractionCollectionPosition::NORMAL_POS));
        messages.back()->setVolumeAt(1, 1, 10.0);
    }
    for (auto _ : state)
    {
        // A fresh table in each iteration makes every message meet a table without that unit; one
        // kept across iterations would measure the replacing of known units instead.
        FractionCollectionPositions table;
        for (const auto& message : messages)
            table.processTrayConfigurationChanged(*message);
        benchmark::DoNotOptimize(table.lastTray());
    }
}
BENCHMARK(TableRebuild)->Unit(benchmark::kMillisecond);

void FullListAreaWriteAndRead(benchmark::State& state)
{
    // Three lists of position entries filling the area: 3 × (3 + 10 × 11) = 339 bytes.
    std::vector<std::unique_ptr<ForbResvPosList>> lists;
    for (int16_t number = 1; number <= 3; ++number)
    {
        lists.push_back(std::make_unique<ForbResvPosList>(number, FC_ForbiddenReserved::FORBIDDEN));
        // Each entry spans a single position, as its first and last are the same number, 1 to 10.
        for (int entry = 1; entry <= 10; ++entry)
            lists.back()->append(
                FC_ForbiddenReserved::make(FC_ForbiddenReserved::FORBIDDEN, FC_ForbiddenReserved::POSITION, 1, 1, 1,
                                           entry, entry, 0, 0));
    }
    std::vector<uint8_t> area(AREA_SIZE);
    for (auto _ : state)
    {
        // The zeros are part of the format, not just tidiness: the read loop below takes a zero
        // first byte as the end of the lists. With 339 of 360 bytes written, 21 zero bytes remain
        // to stop it.
        std::fill(area.begin(), area.end(), 0);
        FC_PackCursor writer(area.data(), area.data() + area.size());
        int32_t size = 0;
        for (const auto& list : lists)
            (void)list->pack(FC_ForbiddenReserved::PACK_WRITE, writer, size);
        FC_PackCursor reader(area.data(), area.data() + area.size());
        std::vector<std::unique_ptr<ForbResvPosList>> read;
        uint8_t byte = 0;
        int32_t number = 0;
        // The number sits behind the list's first byte, hence offset 1. Both are only peeked,
        // because the list object needs its number before its own pack reads the same bytes from
        // the start.
        while (reader.peekByte(byte) && byte != 0 && reader.peek16(1, number))
        {
            read.push_back(std::make_unique<ForbResvPosList>(static_cast<int16_t>(number),
                                                             FC_ForbiddenReserved::FORBIDDEN));
            // A list that can't be read ends the loop, since the cursor then can't be relied on to
            // stand at the start of another list.
            if (!read.back()->pack(FC_ForbiddenReserved::PACK_READ, reader, size))
                break;
        }
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(FullListAreaWriteAndRead)->Unit(benchmark::kMicrosecond);

// The bed has 10 × 4 × 4 × 96 = 15,360 positions, of which 15,359 are filled. The search starts at
// the first one, and the only position with room is row 8, column 12 of unit 4, rack 4, tray 10.
void NextPositionWorstCase(benchmark::State& state)
{
    constexpr int32_t TRAYS = 10;
    constexpr int32_t RACKS = 4;
    constexpr int32_t UNITS_PER_RACK = 4;
    DeviceFractionCollection device;
    ODF_PlateGrid grid;
    grid.grid_num_points = ODF_Vector2I{12, 8};
    grid.volume = 2000.0;
    for (int32_t tray = 1; tray <= TRAYS; ++tray)
        for (int32_t rack = 1; rack <= RACKS; ++rack)
            for (int32_t unit = 1; unit <= UNITS_PER_RACK; ++unit)
            {
                grid.grid_idx = unit;
                FractionBedConfigurationSig message(15, grid, "Plate", tray, rack, FractionCollectionPosition::NORMAL_POS);
                const bool last = tray == TRAYS && rack == RACKS && unit == UNITS_PER_RACK;
                // Full means the grid's own volume of 2000.0. The volumes have to be in the
                // message before it is handed to the position table.
                for (int32_t row = 1; row <= 8; ++row)
                    for (int32_t column = 1; column <= 12; ++column)
                        if (!last || row != 8 || column != 12)
                            message.setVolumeAt(row, column, 2000.0);
                device.getPositions().processTrayConfigurationChanged(message);
            }
    device.setFractionCollectionScheme(1);
    device.setCurrentPosition(FractionCollectionPosition(1, 1, 1, 1, 1, FractionCollectionPosition::NORMAL_POS));
    for (auto _ : state)
    {
        if (device.calculateNextFractionPosition(nullptr) != 0)
            state.SkipWithError("no next position");
        benchmark::DoNotOptimize(device.getNextPosition());
    }
}
BENCHMARK(NextPositionWorstCase)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
