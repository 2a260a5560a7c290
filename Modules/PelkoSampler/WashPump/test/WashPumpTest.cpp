/*
 * Checks the job's text and the contents of a stop on the bare action, with no device or process
 * running.
 */
#include "ActionPelkoDevicePeristaltic.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
TEST(WashPumpTest, AnActionDescribesItsJobPumpTimeEdgeAndVolume)
{
    // Speed and direction are not part of the text: the first case has speed 800 and runs
    // backwards, yet shows only 1,2500,3,4. Job 5 lies outside the table and still gives a text.
    const struct
    {
        ActionPelkoDevicePeristaltic action;
        const char* text;
    } cases[] = {
        {ActionPelkoDevicePeristaltic(0, 1, 2500, 800, 3, 4, false),
         "ActionPelkoDevicePeristaltic.START_PUMP_ACTION(1,2500,3,4)"},
        {ActionPelkoDevicePeristaltic(1, 2), "ActionPelkoDevicePeristaltic.STOP_PUMP_ACTION(2,0,0,0)"},
        {ActionPelkoDevicePeristaltic(), "ActionPelkoDevicePeristaltic.UNDEF(0,0,0,0)"},
        {ActionPelkoDevicePeristaltic(5, 1, 10), "ActionPelkoDevicePeristaltic.undefined(1,10,0,0)"},
    };
    // describe() is not const but the table is, hence the cast.
    for (const auto& each : cases)
        EXPECT_EQ(each.text, const_cast<ActionPelkoDevicePeristaltic&>(each.action).describe());
}

TEST(WashPumpTest, AStopCarriesThePumpSpeedMinusOneAndZeros)
{
    ActionPelkoDevicePeristaltic* stop = ActionPelkoDevicePeristaltic::makeStop(2);
    EXPECT_EQ((std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool>{1, 2, 0, -1, 0, 0, false}),
              (std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool>{
                  stop->job, stop->pump, stop->onTime, stop->speed, stop->edge, stop->observedVolume, stop->forward}));
    // The stop was never executed, so it still belongs to the test, which has to free it.
    stop->free();
}
}  // namespace
