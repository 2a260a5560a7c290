// Times of the object definitions: the parse and reading of a plate definition of 20 grids, sent as one
// piece per grid, and the cutting of 100 KiB of JSON text into transport lines; and the memory of a
// stored plate of one grid (a copy made with Clone, as the database and the containers hold it), as the
// heap's bytes in use per copy, chunk overheads included.

#include "ODFObject_SBSPlate.h"
#include "ODF_BuiltInPlates.h"
#include "ODF_FormatJsonLines.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A plate of 20 grids of 12 x 8 wells each, in pieces: the head, one piece per grid, the tail.
std::vector<std::string> TwentyGridPieces()
{
    std::vector<std::string> pieces{R"({"plate":{"length":1000,"width":1000,"rcrangeoverlap":1,"grids":[)"};
    for (int i = 1; i <= 20; ++i)
    {
        pieces.push_back((i > 1 ? "," : "") + std::string(R"({"grid_idx":)") + std::to_string(i) +
                         R"(,"grid_type":1,"rc_origin":3,"isindexaddressed":0,"grid_offset":[14.4,11.3],)"
                         R"("grid_distance":[9,9],"grid_num_points":[12,8],"depth":11.2,"volume":400,)"
                         R"("diameter":[8.5,8.5],"isrectangular":0,"wellbsf":1,"grid_height":14.35})");
    }
    pieces.push_back("]}}");
    return pieces;
}

void ParseAndPopulate20Grids(benchmark::State& state)
{
    const std::vector<std::string> pieces = TwentyGridPieces();
    for (auto _ : state)
    {
        ODF_JsonReader reader;
        for (const std::string& piece : pieces)
        {
            reader.AddPiece(piece);
        }
        ODFObject_Plate plate("bench", "", 1);
        if (!reader.Parse())
        {
            state.SkipWithError("the definition does not parse");
            break;
        }
        plate.PopulateFromJson(ODF_JsonNode(reader));
        if (reader.HasErrors() || plate.GetGridIndexes().size() != 20)
        {
            state.SkipWithError("the definition is not read whole");
            break;
        }
        benchmark::DoNotOptimize(plate.GetNextIndexAddress());
    }
}

void FormatJsonLines100KiB(benchmark::State& state)
{
    ODFObject_SBSPlate plate("bench", "", 1);
    ODF_JsonReader reader;
    reader.AddPiece(ODF_BuiltInPlates().front().definition);
    reader.Parse();
    plate.PopulateFromJson(ODF_JsonNode(reader));
    const std::string text = plate.ToJSONText();
    std::vector<std::string> in;
    size_t size = 0;
    while (size < 100 * 1024)
    {
        in.push_back(text);
        size += text.size();
    }
    std::vector<std::string> out;
    for (auto _ : state)
    {
        ODF_FormatJsonLines(in, out, true);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines"] = static_cast<double>(out.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void StoredPlateOfOneGrid(benchmark::State& state)
{
    ODFObject_SBSPlate plate(ODF_BuiltInPlates().front().namekey, "", 1);
    ODF_JsonReader reader;
    reader.AddPiece(ODF_BuiltInPlates().front().definition);
    reader.Parse();
    plate.PopulateFromJson(ODF_JsonNode(reader));
    // Many copies at once, so that the heap's caches of freed chunks cannot serve them.
    constexpr size_t copies = 1000;
    std::vector<std::unique_ptr<ODFObject_TypeBase>> stored(copies);
    size_t bytes = 0;
    for (auto _ : state)
    {
        const size_t before = mallinfo2().uordblks;
        for (auto& copy : stored)
        {
            copy.reset(plate.Clone());
        }
        bytes = (mallinfo2().uordblks - before) / copies;
        for (auto& copy : stored)
        {
            copy.reset();
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
} // namespace

BENCHMARK(ParseAndPopulate20Grids)->Unit(benchmark::kMicrosecond);
BENCHMARK(FormatJsonLines100KiB)->Unit(benchmark::kMillisecond);
BENCHMARK(StoredPlateOfOneGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
