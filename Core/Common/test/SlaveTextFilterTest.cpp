#include "SlaveTextFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
struct Case
{
    const char* name;
    std::vector<std::pair<std::string, uint32_t>> arrivals;
    std::vector<std::string> entered;
};

TEST(SlaveTextFilterTest, RepetitionsWithinFiveSecondsAreEnteredOnce)
{
    const std::vector<Case> cases = {
        {"three times within 5 s", {{"A", 100}, {"A", 102}, {"A", 104}}, {"A"}},
        {"again 6 s after its last arrival", {{"A", 100}, {"A", 104}, {"A", 110}}, {"A", "A"}},
        {"exactly 5 s later still repeats", {{"A", 100}, {"A", 105}}, {"A"}},
        {"two texts alternating", {{"A", 100}, {"B", 101}, {"A", 102}, {"B", 103}}, {"A", "B"}},
        {"a third text pushes the first out", {{"A", 100}, {"B", 101}, {"C", 102}, {"A", 103}}, {"A", "B", "C", "A"}},
    };
    for (const Case& testCase : cases)
    {
        SlaveTextFilter filter;
        std::vector<std::string> entered;
        for (const auto& [text, time] : testCase.arrivals)
            if (filter.admit(text, time))
                entered.push_back(text);
        EXPECT_EQ(testCase.entered, entered) << testCase.name;
    }
}
}  // namespace
