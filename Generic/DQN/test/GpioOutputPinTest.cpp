/*
 * Checks when an output pin writes to its line, which level it shows meanwhile and when it
 * completes a pulse. The hardware calls are recorded as text, so the exact list also proves which
 * calls wrote nothing. Tests without completions use the pin directly; the completion test runs it
 * in a block and collects the signals in a sink process.
 */
#include "GpioOutputPin.h"

#include "ControllerBlock.h"
#include "ProcessTestSupport.h"
#include "SyncSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{
// An output pin whose hardware writes are recorded.
class RecordedPin : public GpioOutputPin
{
public:
    RecordedPin() : GpioOutputPin(10) {}

    std::vector<std::string> writes;

protected:
    void setHardwareLevel(bool level) override { writes.push_back(level ? "level 1" : "level 0"); }
    void startHardwarePulse(bool level, uint32_t durationMs) override
    {
        writes.push_back(std::string(level ? "pulse 1, " : "pulse 0, ") + std::to_string(durationMs));
    }
};

// A new pin counts as high without any write, so the first setLevel(true) is dropped, as is the
// repeated false: four calls give two writes.
TEST(GpioOutputPinTest, OnlyALevelThatDiffersFromTheOutputIsWritten)
{
    RecordedPin pin;
    EXPECT_TRUE(pin.currentLevel());
    pin.setLevel(true);
    pin.setLevel(false);
    pin.setLevel(false);
    pin.setLevel(true);
    EXPECT_EQ((std::vector<std::string>{"level 0", "level 1"}), pin.writes);
    EXPECT_TRUE(pin.currentLevel());
}

TEST(GpioOutputPinTest, APulseShowsItsLevelUntilItIsReportedFinishedAndLeavesTheOutputLevel)
{
    RecordedPin pin;
    pin.setLevel(false);
    pin.pulse(true, 500, nullptr);
    pin.pulse(true, 200, nullptr);
    EXPECT_TRUE(pin.currentLevel());
    // One report ends both pulses, and the pin shows low again without a further level write.
    pin.pulseDone(0);
    EXPECT_FALSE(pin.currentLevel());
    EXPECT_EQ((std::vector<std::string>{"level 0", "pulse 1, 500", "pulse 1, 200"}), pin.writes);
}
}  // namespace

namespace
{
// A remote client's drive wins over the commanded level, which comes back when the last client lets go;
// a pulse meanwhile does not switch the line.
TEST(GpioOutputPinTest, ARemoteDriveOverridesTheCommandedLevelUntilTheLastClientLetsGo)
{
    RecordedPin pin;
    // A remote drive is written even though the pin is already high, unlike setLevel(true) on a
    // new pin.
    pin.remoteSet(0x8001, true);
    pin.remoteSet(0x8002, false);
    pin.setLevel(true);
    pin.pulse(true, 100, nullptr);
    EXPECT_FALSE(pin.currentLevel());
    // A client that drives nothing changes nothing, and after 0x8001 lets go 0x8002 still holds
    // the line low.
    pin.remoteRelease(0x8003);
    pin.remoteRelease(0x8001);
    pin.remoteRelease(0x8002);
    EXPECT_TRUE(pin.currentLevel());
    EXPECT_EQ((std::vector<std::string>{"level 1", "level 0", "level 1"}), pin.writes);
}

// The level saved is the high of a new pin. With the flag the low set during the run is undone;
// without it the low stays.
TEST(GpioOutputPinTest, TheEndOfARunRestoresTheLevelOfItsStartOnlyWithTheMethodFlag)
{
    const struct
    {
        bool method;
        bool level;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.method);
        RecordedPin pin;
        pin.setMethod(each.method);
        pin.saveForRun();
        pin.setLevel(false);
        pin.restoreAfterRun();
        EXPECT_EQ(each.level, pin.currentLevel());
    }
}
}  // namespace

namespace
{
std::atomic<int32_t> completionSink{0};

int32_t resolveToCompletionSink(SyncSignal&)
{
    return completionSink;
}

// Pulse completions (sync number n) sent from a process of a block to a recording process.
class GpioOutputPinCompletionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pid is stored before the resolver is set, so no completion can be sent to the sink
        // of an earlier test.
        completionSink = sink.pid;
        SyncSignal::setSyncResolver(&resolveToCompletionSink);
        sinkProcess.onSignal = [this](SigBase* signal) {
            if (auto* sync = signalCast<SyncSignal>(signal))
                completed.push_back(sync->getSyncNumber());
            signal->free();
        };
    }
    // The resolver is shared by all tests of the program and must not outlast the sink it points
    // to.
    void TearDown() override { SyncSignal::setSyncResolver(nullptr); }

    RecordingProcess sinkProcess;
    ScopedProcess sink{sinkProcess, "GpioOutputTestSink"};
    // Written by the sink's thread before it counts the signal, read after WaitForCount.
    std::vector<int32_t> completed;
    ControllerBlock core{"GpioOutputTestCore"};
};

TEST_F(GpioOutputPinCompletionTest, OneFinishedReportCompletesEveryPendingPulseAndADrivenLineCompletesAtOnce)
{
    core.run([] {
        RecordedPin pin;
        for (int32_t number = 1; number <= 3; ++number)
            pin.pulse(true, 100, new SyncSignal(true, number, 0));
        pin.pulseDone(2);
        pin.pulseDone(0);
        // From here on a client holds the line low, so the fourth pulse writes nothing and gets no
        // finished report; its signal has to be sent by pulse itself.
        pin.remoteSet(0x8001, false);
        pin.pulse(true, 100, new SyncSignal(true, 4, 0));
        EXPECT_EQ((std::vector<std::string>{"pulse 1, 100", "pulse 1, 100", "pulse 1, 100", "level 0"}), pin.writes);
    });
    EXPECT_TRUE(sinkProcess.WaitForCount(4));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4}), completed);
}
}  // namespace
