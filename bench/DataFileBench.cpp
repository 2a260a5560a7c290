// Data files of 10,000 items: writing one (into the temporary file and renamed in place) and reading
// every item back by name, as the registry and method files do.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "CADataFile.h"
#include "FileSystemTestRoot.h"

namespace
{
constexpr int32_t ITEMS = 10000;
const char* const FILE_NAME = "bench.dat";

// Both benchmarks share this, so the reader gets the layout the writer is timed on: one Items
// element around 10,000 Item elements. The file object ends with this function, so its destruction
// falls within the caller's timing.
void writeItems()
{
    CADataFile file(FileSystem::FLASH, FILE_NAME, CADataFile::MODE_WRITE);
    file.beginElement("Items");
    for (int32_t index = 0; index < ITEMS; ++index)
    {
        file.beginElement("Item");
        file.putIntAttribute("Id", index);
        file.putAttribute("Name", "Item <" + std::to_string(index) + ">");
        // Quarter steps are exact in binary: item 3 holds 0.75.
        file.putDoubleAttribute("Value", index * 0.25);
        file.endElement("Item");
    }
    file.endElement("Items");
}

void WriteTenThousandItems(benchmark::State& state)
{
    // Set up once outside the timed loop, so from the second iteration on, each write meets the
    // file left by the one before.
    FileSystemTestRoot root;
    for (auto _ : state)
        writeItems();
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(WriteTenThousandItems)->Unit(benchmark::kMillisecond);

void ReadTenThousandItems(benchmark::State& state)
{
    FileSystemTestRoot root;
    // Written before the loop, so the reading time excludes it.
    writeItems();
    for (auto _ : state)
    {
        // Opened anew in each iteration, because the loop below reads on until no Item is left.
        CADataFile file(FileSystem::FLASH, FILE_NAME, CADataFile::MODE_READ);
        std::string attributes;
        file.findElement("Items", attributes);
        int32_t count = 0;
        while (file.findElement("Item", attributes))
        {
            int32_t id = 0;
            std::string name;
            double value = 0;
            file.getIntAttribute(attributes, "Id", id, -1);
            file.getAttribute(attributes, "Name", name, "");
            file.getDoubleAttribute(attributes, "Value", value, 0);
            file.leaveElement("Item");
            benchmark::DoNotOptimize(value);
            ++count;
        }
        // A read that stopped early would otherwise pass for a fast one.
        if (count != ITEMS)
            state.SkipWithError("not every item was read back");
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}
BENCHMARK(ReadTenThousandItems)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
