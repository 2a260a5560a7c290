#include "MeteringPumpHost.h"
#include "OpSeqAction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The jobs of the metering pumps against the simulated drives: what they refuse and with which event,
// and the moves of a metered draw and eject.
namespace
{
using Action = DeviceCalibratedPeristalticPumpAction;
using Events = std::vector<std::string>;

// The device is the program's one: the suite shares one host.
class MeteringPumpJobTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { shared = std::make_unique<MeteringPumpHost>(); }
    static void TearDownTestSuite() { shared.reset(); }
    static inline std::unique_ptr<MeteringPumpHost> shared;
    MeteringPumpHost& host = *shared;
};

Action* Job(int32_t job, int32_t pump, double volume, double speed, int32_t calibrationRegister = 0)
{
    auto* action = new Action(job, pump, volume, speed);
    action->CalibRegisterId_Use = calibrationRegister;
    return action;
}

TEST_F(MeteringPumpJobTest, RefusedJobsEndWithTheirCodeAndEventAndMoveNothing)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        int32_t job;
        int32_t pump;
        double volume;
        double speed;
        int32_t calibrationRegister;
        int32_t reply;
        const char* event;
    };
    const Case cases[] = {
        {"a pump that does not exist", Action::DRAW, 2, 5, 60, 0, OpSeqAction::RE_DEPENDENT_ACTION_FAILED,
         "V33032,3"},
        {"a speed above the precision pump's", Action::DRAW, 0, 5, 121, 0, Action::RE_INVALID_SPEED_PARAM, "V33032,8"},
        {"a speed below the high-flow pump's", Action::EJECT, 1, 5, 0.05, 0, Action::RE_INVALID_SPEED_PARAM,
         "V33032,8"},
        {"a negative volume", Action::DRAW, 0, -1, 60, 0, Action::RE_INVALID_VOLUME, "V33032,5"},
        {"a volume that is not a number", Action::EJECT, 1, NaN, 60, 0, Action::RE_INVALID_VOLUME, "V33032,5"},
        {"a volume the counter cannot hold", Action::DRAW, 0, 3e7, 60, 0, Action::RE_INVALID_VOLUME, "V33032,5"},
        {"a calibration register past the last", Action::DRAW_CALIBRATED, 0, 5, 60, 10, Action::RE_INVALID_CALIB_PARAM,
         "V33032,7"},
        {"a negative calibration register", Action::EJECT_CALIBRATED, 1, 5, 60, -1, Action::RE_INVALID_CALIB_PARAM,
         "V33032,7"},
        // An empty register has no speed.
        {"an empty calibration register", Action::DRAW_CALIBRATED, 0, 5, 60, 4, Action::RE_INVALID_SPEED_PARAM,
         "V33032,8"},
        {"an index move before the initial turn", Action::INDEX_DRAW, 0, 0, 30, 0, Action::RE_ERROR_DRIVE_INDEX,
         "V33035,18"},
    };
    (void)host.NewEvents();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t precision = host.Position(0);
        const int32_t highFlow = host.Position(1);
        EXPECT_EQ(host.Run(Job(c.job, c.pump, c.volume, c.speed, c.calibrationRegister)), c.reply);
        EXPECT_EQ(host.NewEvents(1), Events{c.event});
        EXPECT_EQ(host.Position(0), precision);
        EXPECT_EQ(host.Position(1), highFlow);
    }
}

// A metered move starts from the pump's position register (none on the high-flow pump; the simulated
// FPGA here leaves the precision pump's at 0): the precision pump holds 100 ul per turn of 4000 counts,
// the high-flow pump 300 ul per turn of 5600.
TEST_F(MeteringPumpJobTest, ADrawAndAnEjectMoveTheirVolumeAndReportStartAndEndOnceOnTheirChannel)
{
    struct Case
    {
        int32_t job;
        int32_t pump;
        double volume;
        int32_t position;
    };
    const Case cases[] = {{Action::DRAW, 0, 5, 200},   {Action::EJECT, 0, 5, -200},   {Action::EJECT, 0, 0.5, -20},
                          {Action::DRAW, 1, 30, 560}, {Action::EJECT, 1, 30, -560}, {Action::DRAW, 1, 0, 0}};
    (void)host.NewEvents();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.job) + " of " + std::to_string(c.volume) + " on " + std::to_string(c.pump));
        const std::string channel = std::to_string(c.pump);
        ASSERT_EQ(host.Run(Job(c.job, c.pump, c.volume, 60)), 0);
        EXPECT_NEAR(host.Position(c.pump), c.position, 1);
        EXPECT_EQ(host.NewEvents(2), (Events{"V33030," + channel, "V33031," + channel}));
    }
}

// Neither pump needs an index here (the precision pump's model is proportional, the high-flow pump has
// no index channel): the index jobs end at once, without a move or an event.
TEST_F(MeteringPumpJobTest, IndexJobsOfAPumpWithoutIndexEndAtOnce)
{
    (void)host.NewEvents();
    for (int32_t job : {Action::INIT_DRAW, Action::INIT_EJECT, Action::OFFCOMPPOS_DRAW})
        for (int32_t pump : {0, 1})
        {
            SCOPED_TRACE(std::to_string(job) + " on " + std::to_string(pump));
            const int32_t position = host.Position(pump);
            EXPECT_EQ(host.Run(Job(job, pump, 10, 30)), 0);
            EXPECT_EQ(host.Position(pump), position);
            EXPECT_EQ(host.NewEvents(), Events{});
        }
}

// A pump whose volume model needs the turn's index (the gyrating piston's) moves in its index jobs, each
// move reported on the pump's channel: the initial turn runs 1.1 turns from 0 and fails without the index
// seen; with the index seen, an index move runs from where the position register stands in its turn to
// the turn's end in the job's direction, and an offset compensation from there to its start position.
TEST_F(MeteringPumpJobTest, APumpThatNeedsTheIndexMovesInItsIndexJobs)
{
    MeteringPump& precision = host.device->pump(0);
    const auto setType = [&](int32_t type) {
        auto* job = new Action(Action::SET_TYPE, 0);
        job->volumeModelType = type;
        return host.Run(job);
    };
    ASSERT_EQ(setType(1), 0);
    ASSERT_TRUE(precision.requiresIndex());
    (void)host.NewEvents();
    const int32_t turn = precision.countsPerTurn;
    const int32_t draw = precision.direction ? 1 : -1;

    EXPECT_EQ(host.Run(Job(Action::INIT_DRAW, 0, 0, 30)), Action::RE_ERROR_DRIVE_INDEX);
    EXPECT_EQ(host.Position(0), draw * turn * 11 / 10);
    EXPECT_EQ(host.NewEvents(3), (Events{"V33030,0", "V33031,0", "V33035,18"}));

    host.fpga.SetRegister32(precision.statusRegister, MeteringPump::INDEX_SEEN);
    host.fpga.SetRegister32(precision.positionRegister, static_cast<uint32_t>(turn / 4));
    EXPECT_EQ(host.Run(Job(Action::INDEX_DRAW, 0, 0, 30)), 0);
    EXPECT_EQ(host.Position(0), draw > 0 ? turn : 0);
    EXPECT_EQ(host.NewEvents(2), (Events{"V33030,0", "V33031,0"}));
    EXPECT_EQ(host.Run(Job(Action::OFFCOMPPOS_DRAW, 0, 10, 30)), 0);
    EXPECT_EQ(host.NewEvents(2), (Events{"V33030,0", "V33031,0"}));

    host.fpga.SetRegister32(precision.statusRegister, 0);
    host.fpga.SetRegister32(precision.positionRegister, 0);
    EXPECT_EQ(setType(0), 0);
}

// The turbo speed is the given one within the pump's speeds, else the pump's highest; the volume-model
// type is the precision pump's alone.
TEST_F(MeteringPumpJobTest, TheTurboSpeedIsHeldWithinThePumpsSpeedsAndOnlyThePrecisionPumpHasATypeToSet)
{
    MeteringPump& precision = host.device->pump(0);
    MeteringPump& highFlow = host.device->pump(1);
    struct Case
    {
        int32_t pump;
        double speed;
        double turboSpeed;
    };
    for (const Case& c : {Case{0, 90, 90}, Case{0, 500, 120}, Case{1, -3, 150}})
    {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(host.Run(Job(Action::ENABLE_DEADMOVETURBO, c.pump, 0, c.speed)), 0);
        EXPECT_DOUBLE_EQ(host.device->pump(c.pump).turboSpeed, c.turboSpeed);
    }
    auto* setType = new Action(Action::SET_TYPE, 1);
    setType->volumeModelType = 1;
    EXPECT_EQ(host.Run(setType), 0);
    EXPECT_EQ(highFlow.link.type, 0);
    EXPECT_EQ(precision.link.type, 0);
}
}  // namespace
