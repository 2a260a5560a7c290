// The run timer's head start reaches the block's raw-data manager: an "HSTT" command to the run timer
// sends the manager a time offset with the value as given and the factor of minutes to seconds.
#include "MoccaTestSupport.h"

#include "RawDataTimeOffsetSignal.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
class RawDataHeadStartTest : public RunTimerFixture
{
protected:
    // The manager of the block, in the place of "RawDataManagerProcess": it keeps every offset it gets.
    void MakeProcesses() override
    {
        manager = std::make_unique<StandInProcess>("RawDataManagerProcess");
        manager->onSignal = [this](SigBase* signal) {
            if (auto* offset = signalCast<RawDataTimeOffsetSignal>(signal))
            {
                std::lock_guard<std::mutex> guard(mutex);
                offsets.push_back({offset->GetValue().toDouble(), offset->GetFactor()});
            }
        };
    }
    void StartProcesses() override { manager->Start(); }
    void EndProcesses() override { manager.reset(); }

    struct Offset
    {
        double value;
        double factor;
        bool operator==(const Offset&) const = default;
    };
    std::vector<Offset> Offsets()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return offsets;
    }

    std::unique_ptr<StandInProcess> manager;
    std::mutex mutex;
    std::vector<Offset> offsets;
};

TEST_F(RawDataHeadStartTest, EachHeadStartCommandSendsTheManagerItsValueInMinutesWithTheFactorMinus60)
{
    struct Case
    {
        const char* line;
        const char* answer;
        double minutes;
    };
    const Case cases[] = {
        {"HSTT 0.50", "RA 00000 HSTT 0.50", 0.5},
        {"HSTT -0.25", "RA 00000 HSTT -0.25", -0.25},
        {"HSTT 0.00", "RA 00000 HSTT 0.00", 0.0},
    };
    std::vector<Offset> wanted;
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(each.answer, Ask(each.line));
        wanted.push_back({each.minutes, -60.0});
        EXPECT_TRUE(WaitUntil([&] { return Offsets() == wanted; }));
    }
    // A query changes nothing and sends nothing.
    EXPECT_EQ("RA 00000 HSTT 0.00", Ask("HSTT?"));
    EXPECT_EQ(wanted, Offsets());
}
}  // namespace
