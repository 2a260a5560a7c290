#include "StatusSummary.h"

#include <cstddef>
#include <cstdio>

namespace
{
// Each table ends with its "NoDef", which also names every value outside the table.
const char* const runNames[] = {"PRERUN", "RUN", "POSTRUN", "SHUTDOWN", "LEAK", "NoDef"};
const char* const analysisNames[] = {"NO_ANALYSIS", "ANALYSIS", "PENDING", "NoDef"};
const char* const errorNames[] = {"NO_ERROR", "ERROR", "NoDef"};
const char* const readyNames[] = {"READY", "NOT_READY", "NoDef"};
const char* const testNames[] = {"NO_TEST", "TEST", "NoDef"};

struct NameTable
{
    const char* const* names;
    int32_t count;
};

template <size_t N>
constexpr NameTable table(const char* const (&names)[N])
{
    return {names, static_cast<int32_t>(N)};
}

const NameTable tables[StatusSummary::VALUE_COUNT] = {table(runNames), table(analysisNames), table(errorNames),
                                                      table(readyNames), table(testNames)};

const char* nameOf(const NameTable& names, int32_t value)
{
    const int32_t last = names.count - 1;
    return names.names[value >= 0 && value < last ? value : last];
}
}  // namespace

std::string StatusSummary::format(const int32_t (&values)[VALUE_COUNT])
{
    char text[128];
    std::snprintf(text, sizeof text, "%s, %s, %s, %s, %s", nameOf(tables[0], values[0]), nameOf(tables[1], values[1]),
                  nameOf(tables[2], values[2]), nameOf(tables[3], values[3]), nameOf(tables[4], values[4]));
    return text;
}
