/*
 * Checks that the sampler picks up the FPGA driver only once it operates, that its counter cycles,
 * and that the first instance stays registered when a second one is made.
 */
#include "PelkoSamplerSimulFPGA.h"

#include "FPGASimulDriver.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(PelkoSamplerSimulFPGATest, TheOperationTakesTheDriverAndStepsTheCounterRoundFiveToOne)
{
    FPGASimulDriver fpga;
    (void)fpga.DriverInit();
    PelkoSamplerSimulFPGA sampler;
    EXPECT_EQ(nullptr, sampler.driver());
    std::vector<int32_t> values;
    // Eleven calls pass the step from 1 back to 5 twice.
    for (int call = 0; call < 11; ++call)
        values.push_back(sampler.operate());
    EXPECT_EQ((std::vector<int32_t>{4, 3, 2, 1, 5, 4, 3, 2, 1, 5, 4}), values);
    EXPECT_EQ(&fpga, sampler.driver());
}

TEST(PelkoSamplerSimulFPGATest, ASecondInstancePanicsAndIsNotTheInstance)
{
    PelkoSamplerSimulFPGA first;
    EXPECT_EQ(&first, PelkoSamplerSimulFPGA::instance());
    {
        // The inner block destroys second before the last check, which shows that its end leaves
        // the registration of first alone.
        PanicRecorder panics;
        PelkoSamplerSimulFPGA second;
        EXPECT_EQ(std::vector<std::string>{"VxSamplerSimulFPGA"}, panics.Texts());
        EXPECT_EQ(&first, PelkoSamplerSimulFPGA::instance());
    }
    EXPECT_EQ(&first, PelkoSamplerSimulFPGA::instance());
}
}  // namespace
