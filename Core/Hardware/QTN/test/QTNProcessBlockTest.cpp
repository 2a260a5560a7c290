#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "DiagBuffer.h"
#include "ManualTimers.h"
#include "QTNDriver.h"
#include "QTNProcess.h"
#include "QTNTestPeer.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The line process of a block with the simulated driver, started phase by phase; the router and the
// run timer are stand-ins, the pins' timers are manual.
class QTNProcessBlockTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        core.run([&] {
            delete process;
            configuration.reset();
        });
    }

    // The "REMO" lines after the time stamp: "pin, reason, highLow".
    std::vector<std::string> Entries()
    {
        std::vector<std::string> lines;
        core.run([&] {
            if (const DiagBuffer* buffer = process->getBuffer())
                lines = buffer->getEntries();
        });
        return lines;
    }

    ManualTimers timers;
    QTNTestPeer router{"QTNProcessTestRouter"};
    QTNTestPeer runTimer{"QTNProcessTestRunTimer"};
    std::unique_ptr<CoreConfiguration> configuration;
    QTNProcess* process = nullptr;
    ControllerBlock core{"QTNProcessTestCore", [&](InitSignal& init) {
                             configuration = std::make_unique<CoreConfiguration>("QTNProcessTestCore");
                             configuration->SetType(4);
                             init.setPid("AnaChannelRouter", router.pid());
                             init.setPid("RunTimer", runTimer.pid());
                             QTNDriver::setHardwareNext(false);
                             process = new QTNProcess();
                             process->Start();
                         }};
};

// Until INIT phase 6 the line words wait; then the first reaches all seven pins and the next only the
// pin whose line changed: the ready line, which phase 5 pulled for the module's internal reason.
TEST_F(QTNProcessBlockTest, TheLineWordsAreTakenFromPhaseSixTheFirstForEveryPinThenTheChangedOnes)
{
    core.runPhases(5);
    EXPECT_TRUE(Entries().empty());
    core.runPhase(6);
    ASSERT_TRUE(WaitUntil([&] { return Entries().size() >= 8; }));
    const std::vector<std::string> lines = Entries();
    ASSERT_EQ(8u, lines.size());
    const char* const expected[] = {"7, 1, 1", "4, 3, 1", "9, 3, 1", "2, 3, 1",
                                    "8, 3, 1", "3, 3, 1", "5, 3, 1", "7, 3, 0"};
    for (size_t index = 0; index < lines.size(); ++index)
        EXPECT_NE(std::string::npos, lines[index].find(expected[index])) << index << ": " << lines[index];
    // The ready line's report of its internal reason in phase 5, and again when the words show it high
    // (the report stops) and then low.
    EXPECT_EQ((std::vector<int32_t>{6, 6}), router.take(2));
}
}  // namespace
