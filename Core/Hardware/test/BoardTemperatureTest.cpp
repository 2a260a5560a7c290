/*
 * Checks how a board temperature source is registered, read, replaced and refused, depending on
 * the core that makes the call. In these tests cores 2 and 4 share the module's one source, cores
 * 6, 7 and 8 each have an entry of their own, and core 3 is refused. The calls go through Run
 * because the calling block decides which entry is meant, and PanicRecorder collects the texts of
 * refused calls.
 */
#include "BoardTemperature.h"
#include "HardwareTestSupport.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Differs from the 24.71 of the lambda below, so the value read tells which source answered.
double hostSource()
{
    return 31.5;
}

// The module's source is program-wide and never cleared, so one test covers it from the start.
TEST(BoardTemperatureTest, TheModulesCoresShareOneSourceThatIsRegisteredOnce)
{
    PanicRecorder panics;
    TestCore staticCore("BoardTempStatic", 2);
    TestCore moduleCore("BoardTempModule", 4);
    moduleCore.Run([] {
        // A module core says it has a temperature even before a source exists; reading it then
        // gives NO_VALUE and a text.
        EXPECT_TRUE(BoardTemperature::hasTemperature());
        EXPECT_EQ(BoardTemperature::NO_VALUE, BoardTemperature::getTemperature());
        BoardTemperature::registerSource(nullptr);
    });
    EXPECT_EQ((std::vector<std::string>{"no local board temperature registered",
                                        "local module without board temperature not allowed"}),
              panics.Texts());
    // Registered on one core and read on the other, which shows that the source is shared.
    moduleCore.Run([] { BoardTemperature::registerSource([] { return 24.71; }); });
    staticCore.Run([] {
        EXPECT_TRUE(BoardTemperature::hasTemperature());
        EXPECT_EQ(24.71, BoardTemperature::getTemperature());
        // Reported as a second registration, yet it takes effect.
        BoardTemperature::registerSource(&hostSource);
        EXPECT_EQ(31.5, BoardTemperature::getTemperature()) << "the second registration replaces the first";
        BoardTemperature::deregisterSource();
        EXPECT_EQ(31.5, BoardTemperature::getTemperature()) << "a local source stays";
    });
    EXPECT_EQ("2nd registration", panics.Texts().back());
}

TEST(BoardTemperatureTest, EachHostBlockHasItsOwnEntryWhichMayHaveNoSource)
{
    PanicRecorder panics;
    TestCore withSource("BoardTempHost", 6);
    TestCore without("BoardTempCube", 7);
    TestCore unregistered("BoardTempNone", 8);
    withSource.Run([] { BoardTemperature::registerSource(&hostSource); });
    // A null source is accepted here, unlike on a module core: the block gets an entry that says
    // it has no temperature, and reading it causes no text.
    without.Run([] { BoardTemperature::registerSource(nullptr); });
    withSource.Run([] {
        EXPECT_TRUE(BoardTemperature::hasTemperature());
        EXPECT_EQ(31.5, BoardTemperature::getTemperature());
    });
    without.Run([] {
        EXPECT_FALSE(BoardTemperature::hasTemperature());
        EXPECT_EQ(BoardTemperature::NO_VALUE, BoardTemperature::getTemperature());
    });
    EXPECT_TRUE(panics.Texts().empty());
    // Three calls without an entry leave two texts, so one of the two queries answers quietly.
    unregistered.Run([] {
        BoardTemperature::deregisterSource();
        EXPECT_FALSE(BoardTemperature::hasTemperature());
        EXPECT_EQ(BoardTemperature::NO_VALUE, BoardTemperature::getTemperature());
    });
    EXPECT_EQ((std::vector<std::string>{"block not registered", "Block not found"}), panics.Texts());
    withSource.Run([] { BoardTemperature::deregisterSource(); });
    without.Run([] { BoardTemperature::deregisterSource(); });
    // After deregistration the block reads like one that never had a source.
    withSource.Run([] { EXPECT_EQ(BoardTemperature::NO_VALUE, BoardTemperature::getTemperature()); });
}

TEST(BoardTemperatureTest, OtherCoreTypesAreRefused)
{
    PanicRecorder panics;
    TestCore core("BoardTempOther", 3);
    core.Run([] {
        BoardTemperature::registerSource(&hostSource);
        EXPECT_FALSE(BoardTemperature::hasTemperature());
        EXPECT_EQ(BoardTemperature::NO_VALUE, BoardTemperature::getTemperature());
        BoardTemperature::deregisterSource();
    });
    // Four calls but three texts: one of them gives its answer without a panic.
    EXPECT_EQ(std::vector<std::string>(3, "unexpected type"), panics.Texts());
}
}  // namespace
