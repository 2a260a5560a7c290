/*
 * Checks that the bed configuration actions and the robot calibration actions are numbered by two
 * separate counters. One test looks at the very first numbers, which needs a fresh process; the
 * other makes actions on several threads and compares their numbers with one taken beforehand.
 */
#include "BedConfigMgrAct_ConfigFCEmission.h"
#include "BedConfigMgrAct_LockPhysDrawer.h"
#include "RobotCalibrationAct_Command.h"
#include "RobotCalibrationAct_TranslatePosition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The numbers of a fresh program: the child runs this test alone, so nothing has counted before.
void FirstNumbersOfBothFamilies()
{
    // The two families take turns, so a counter shared by both would give 1, 2, 3, 4 instead of 1,
    // 1, 2, 2.
    const int32_t bedFirst = BedConfigMgrAct_ConfigFCEmission().getActionId();
    const int32_t calibFirst = RobotCalibrationAct_TranslatePosition(CalibTrnsl()).getActionId();
    const int32_t bedSecond = BedConfigMgrAct_LockPhysDrawer(1, 1).getActionId();
    const int32_t calibSecond = RobotCalibrationAct_Command(CalibCmd()).getActionId();
    // The exit code is how the child tells the parent its result.
    std::exit(bedFirst == 1 && calibFirst == 1 && bedSecond == 2 && calibSecond == 2 ? 0 : 1);
}

TEST(ActionNumberingDeathTest, EachFamilyCountsFromOneApart)
{
    // This style starts the test program anew for the child; a plain fork would inherit the
    // numbers already used in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FirstNumbersOfBothFamilies(), testing::ExitedWithCode(0), "");
}

// Actions made on many threads at once get distinct numbers without gaps, in each family.
TEST(ActionNumberingTest, NumbersMadeOnManyThreadsAreDistinctAndConsecutive)
{
    constexpr int THREADS = 4;
    constexpr int PER_THREAD = 200;
    // Other tests of the same process may have made actions before, so the numbers are checked
    // relative to these two.
    const int32_t bedBefore = BedConfigMgrAct_ConfigFCEmission().getActionId();
    const int32_t calibBefore = RobotCalibrationAct_Command(CalibCmd()).getActionId();
    std::vector<std::vector<int32_t>> bed(THREADS);
    std::vector<std::vector<int32_t>> calib(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
    {
        // Each thread appends to its own inner vectors and the outer ones keep their size, so no
        // lock is needed.
        threads.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i)
            {
                bed[t].push_back(BedConfigMgrAct_ConfigFCEmission().getActionId());
                calib[t].push_back(RobotCalibrationAct_Command(CalibCmd()).getActionId());
            }
        });
    }
    // The vectors may be read only after every thread has ended.
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& [numbers, before] : {std::pair{bed, bedBefore}, std::pair{calib, calibBefore}})
    {
        std::vector<bool> seen(THREADS * PER_THREAD, false);
        for (const std::vector<int32_t>& ofThread : numbers)
        {
            for (int32_t number : ofThread)
            {
                // With before = 5 the 800 numbers 6 to 805 fall into slots 0 to 799.
                const int32_t slot = number - before - 1;
                // Ends the test before a number out of range could index seen.
                ASSERT_TRUE(slot >= 0 && slot < THREADS * PER_THREAD) << number;
                EXPECT_FALSE(seen[slot]) << number;
                // 800 numbers in 800 slots without a repeat leave no gap.
                seen[slot] = true;
            }
        }
    }
    EXPECT_EQ(bedBefore + THREADS * PER_THREAD + 1, BedConfigMgrAct_ConfigFCEmission().getActionId());
}
} // namespace
