// Throughput of the variant's JSON reader and writer on a document of about 1 MB of nested records and
// lists, the shape of object definitions and settings (keys, numbers, texts, truth values, null).

#include "CAVariant.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
// Builds one record and, while depth is above 0, four child records below it, so a call with depth
// 4 gives 1 + 4 + 16 + 64 + 256 = 341 records. The counter is shared by reference through the
// recursion, which gives each record its own number, parents before their children.
CAVariant Branch(int depth, unsigned& counter)
{
    CAVariant record(VARIANT_OBJECT);
    record["name"] = "item " + std::to_string(counter);
    record["position"] = static_cast<double>(counter) * 0.125 - 40.0;
    record["count"] = static_cast<int>(counter % 1000);
    record["enabled"].SetBool(counter % 2 == 0);
    record["note"].SetKind(VARIANT_NULL);
    CAVariant& values = record["values"];
    values.SetKind(VARIANT_VECTOR);
    for (int i = 0; i < 8; ++i)
    {
        // Dividing by 3 mixes whole and repeating fractions: record 1 starts with 8/3 = 2.666...
        // and 9/3 = 3.
        values.PushBack(CAVariant(static_cast<double>(counter * 8 + i) / 3.0));
    }
    ++counter;
    if (depth > 0)
    {
        CAVariant& children = record["children"];
        children.SetKind(VARIANT_VECTOR);
        for (int i = 0; i < 4; ++i)
        {
            children.PushBack(Branch(depth - 1, counter));
        }
    }
    return record;
}

// Built at the first call and kept, so both benchmarks work on the same text.
const std::string& Document()
{
    static const std::string text = [] {
        CAVariant root(VARIANT_VECTOR);
        unsigned counter = 0;
        std::string json;
        // The size is tested only after a whole branch is added, so the text ends at 1000000
        // characters or somewhat above.
        while (json.size() < 1000000)
        {
            root.PushBack(Branch(4, counter));
            root.ToJSON(json);
        }
        return json;
    }();
    return text;
}

void JsonRead(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state)
    {
        // A new value per pass puts building and destroying the tree into the measured time.
        CAVariant value;
        int errorKind = 0;
        size_t errorPosition = 0;
        if (!value.ParseJSON(text, errorKind, errorPosition))
        {
            std::abort();
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void JsonWrite(benchmark::State& state)
{
    CAVariant value;
    if (!value.FromJSON(Document()))
    {
        std::abort();
    }
    // Declared outside the loop, so the passes share one string.
    std::string text;
    for (auto _ : state)
    {
        value.ToJSON(text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
} // namespace

BENCHMARK(JsonRead)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
