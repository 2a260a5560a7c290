#include "InputLineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr size_t MAX = InputLineSplitter::MAX_LINE_BYTES;
// What the splitter reported for a line too long.
const std::string TOO_LONG = "<too long>";

// A splitter that keeps what it reports, in order.
struct Recorder
{
    std::vector<std::string> reported;
    InputLineSplitter splitter{[this](const std::string& line) { reported.push_back(line); },
                               [this] { reported.push_back(TOO_LONG); }};
};

// However the reads cut the input, its lines come whole and in order; a line longer than the bound is
// reported as too long at its end, and the line after it comes again.
TEST(InputLineSplitterTest, LinesComeWholeAndALineBeyondTheBoundIsReportedTooLong)
{
    const struct
    {
        const char* name;
        std::vector<std::string> reads;
        bool ended;
        std::vector<std::string> reported;
    } cases[] = {
        {"lines cut across reads", {"id", "n\n\n  pa", "rse \nlast"}, true, {"idn", "", "  parse ", "last"}},
        {"no line end, no end of input", {"idn"}, false, {}},
        {"a line of the bound", {std::string(MAX, 'a') + "\nidn\n"}, false, {std::string(MAX, 'a'), "idn"}},
        {"one byte beyond", {std::string(MAX + 1, 'a') + "\nidn\n"}, false, {TOO_LONG, "idn"}},
        {"beyond in pieces", {std::string(MAX / 2, 'b'), std::string(MAX / 2, 'b'), "b", "b\nnext"}, true,
         {TOO_LONG, "next"}},
        {"beyond without a line end", {"x\n", std::string(MAX + 5, 'c')}, true, {"x", TOO_LONG}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        Recorder recorder;
        for (const std::string& read : each.reads)
            recorder.splitter.Add(read.data(), read.size());
        if (each.ended)
            recorder.splitter.End();
        EXPECT_EQ(each.reported, recorder.reported);
    }
}

// A 50 MB line read 4 KiB at a time: the room held for it never grows, and the line behind it comes.
TEST(InputLineSplitterTest, AHugeLineHoldsNoMoreThanTheBound)
{
    Recorder recorder;
    const size_t held = recorder.splitter.HeldBytes();
    EXPECT_GE(held, MAX);
    const std::string read(4096, 'z');
    for (size_t total = 0; total < 50 * 1024 * 1024; total += read.size())
    {
        recorder.splitter.Add(read.data(), read.size());
        ASSERT_EQ(held, recorder.splitter.HeldBytes()) << "after " << total << " bytes";
    }
    const std::string next = "\nidn\n";
    recorder.splitter.Add(next.data(), next.size());
    EXPECT_EQ((std::vector<std::string>{TOO_LONG, "idn"}), recorder.reported);
    EXPECT_EQ(held, recorder.splitter.HeldBytes());
}
}  // namespace
