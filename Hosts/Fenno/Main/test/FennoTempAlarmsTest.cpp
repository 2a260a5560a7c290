/*
 * Checks FennoTempAlarms through its three callbacks, which write into one list that is emptied
 * and compared in order after each check. An empty expected list counts as a check too: a latched
 * or unchanged condition must stay silent. The sensor and condensation rows share one object and
 * depend on the rows before them, while each over-temperature row starts afresh.
 */
#include "FennoTempAlarms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The alarms with a sink that notes what they raise: "E <number>", "T <number>" and the condensation
// changes.
struct Recorded
{
    // The callbacks capture this, so a copy of the struct would still write to the events of the
    // object it was copied from.
    Recorded()
        : alarms({[this](int32_t number) { events.push_back("E " + std::to_string(number)); },
                  [this](int32_t number) { events.push_back("T " + std::to_string(number)); },
                  [this](const char* change) { events.push_back(change); }})
    {
    }
    // Swapping empties the list, so the next call returns just what was raised since this one.
    std::vector<std::string> taken()
    {
        std::vector<std::string> all;
        all.swap(events);
        return all;
    }
    // Declared before alarms, so the list exists before the callbacks are handed over and outlives
    // them.
    std::vector<std::string> events;
    FennoTempAlarms alarms;
};

using Lines = std::vector<std::string>;
using Readings = std::array<double, FennoTempAlarms::SENSORS>;

TEST(FennoTempAlarmsTest, ASensorOutsideItsRangeIsReportedOnceUntilTheLatchesAreCleared)
{
    Recorded recorded;
    // The limits -45 and 130 themselves pass. The number raised is 32090 plus the sensor's index:
    // 130.1 at index 5 gives 32095.
    const struct
    {
        const char* what;
        Readings raw;
        Lines events;
    } steps[] = {
        {"all in range", {25, 25, 25, 25, -45, 130}, {}},
        {"no reading on the first, too cold on the fourth", {-274, 25, 25, -45.1, 25, 25}, {"E 32090", "E 32093"}},
        {"again: latched", {-274, 25, 25, -45.1, 25, 25}, {}},
        {"the right heat sink too hot", {25, 25, 25, 25, 25, 130.1}, {"E 32095"}},
    };
    for (const auto& step : steps)
    {
        recorded.alarms.checkSensors(step.raw);
        EXPECT_EQ(step.events, recorded.taken()) << step.what;
    }
    recorded.alarms.clearLatches();
    recorded.alarms.checkSensors({-274, 25, 25, 25, 25, 25});
    EXPECT_EQ((Lines{"E 32090"}), recorded.taken());
}

TEST(FennoTempAlarmsTest, TheFirstOverTemperatureIsReportedOnceUntilTheLatchesAreCleared)
{
    const struct
    {
        const char* what;
        double left, right, leftHeatsink, rightHeatsink;
        Lines events;
    } cases[] = {
        {"at the limits", 115, 115, 75, 75, {}},
        {"left zone", 115.1, 116, 80, 80, {"E 32080"}},
        {"right zone", 25, 116, 80, 80, {"E 32081"}},
        {"left heat sink", 25, 25, 75.1, 80, {"E 32082"}},
        {"right heat sink", 25, 25, 25, 75.1, {"E 32083"}},
    };
    for (const auto& c : cases)
    {
        Recorded recorded;
        recorded.alarms.checkTemperatures(c.left, c.right, c.leftHeatsink, c.rightHeatsink);
        EXPECT_EQ(c.events, recorded.taken()) << c.what;
        // In the left zone row all four values are too high, yet one number is raised and this
        // repeat stays silent: one latch covers all four.
        recorded.alarms.checkTemperatures(c.left, c.right, c.leftHeatsink, c.rightHeatsink);
        EXPECT_EQ(Lines{}, recorded.taken()) << c.what;
        recorded.alarms.clearLatches();
        recorded.alarms.checkTemperatures(c.left, c.right, c.leftHeatsink, c.rightHeatsink);
        EXPECT_EQ(c.events, recorded.taken()) << c.what;
    }
}

TEST(FennoTempAlarmsTest, TheCondensationStateChangesOnlyAtItsTwoLimits)
{
    Recorded recorded;
    // With an ambient of 20, one zone at 18.9 is enough for condensation, but 21.5 and 20.5 do not
    // end it: both zones must pass the upper limit.
    const struct
    {
        const char* what;
        double ambient, left, right;
        Lines events;
    } steps[] = {
        {"both above: the state starts above", 20, 25, 25, {}},
        {"within a kelvin", 20, 19.5, 20.5, {}},
        {"the right one below", 20, 25, 18.9, {"condensation", "T 549"}},
        {"still below", 20, 15, 15, {}},
        {"one above only", 20, 21.5, 20.5, {}},
        {"both above", 20, 21.1, 21.1, {"vaporisation", "T 550"}},
        {"still above", 20, 30, 30, {}},
    };
    for (const auto& step : steps)
    {
        recorded.alarms.checkCondensation(step.ambient, step.left, step.right);
        EXPECT_EQ(step.events, recorded.taken()) << step.what;
    }
}
}  // namespace
