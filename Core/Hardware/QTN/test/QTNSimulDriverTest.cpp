#include "ControllerBlock.h"
#include "ManualTimers.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "QTNDriver.h"
#include "QTNSignals.h"
#include "QTNSimulDriver.h"
#include "TimeOverSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace
{
// The simulated lines of one block under manual timers: the test ends each 200 ms pulse itself. The
// owner records the line words reported.
class QTNSimulDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core.run([&] {
            QTNDriver::setHardwareNext(false);
            driver = new QTNSimulDriver();
            QTNDriver::registerForBlock(driver);
            driver->bind(ownerScope.pid, nullptr);
            driver->start();
        });
        EXPECT_EQ((std::vector<uint16_t>{0x7F}), Words(1)) << "the image as the driver starts";
    }
    void TearDown() override
    {
        core.run([] { QTNDriver::destroyForBlock(); });
    }

    // The words reported since the last call, once count of them came.
    std::vector<uint16_t> Words(size_t count)
    {
        EXPECT_TRUE(owner.WaitForCount(seen + count));
        seen += count;
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<uint16_t> taken;
        taken.swap(words);
        return taken;
    }
    // Waits for the timer number index and expires it at the process "QTNSimulWait".
    void Expire(size_t index)
    {
        ASSERT_TRUE(WaitUntil([&] { return timers.Timers().size() > index; }));
        const ManualTimers::Timer timer = timers.Timers()[index];
        EXPECT_EQ(QTNSimulDriver::PULSE_MS, timer.timeMs);
        core.run([&] {
            int32_t pid = 0;
            ASSERT_TRUE(OSUtil::Hunt("QTNSimulWait", 0, &pid, nullptr));
            OSUtil::Send(new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1), pid);
        });
    }
    void InBlock(const std::function<void()>& body) { core.run(body); }

    // The owner with its hook, before it starts.
    RecordingProcess& hooked()
    {
        owner.onSignal = [this](SigBase* signal) {
            if (auto* word = signalCast<QTNInterruptSignal>(signal))
            {
                std::lock_guard<std::mutex> lock(mutex);
                words.push_back(word->getWord());
            }
            signal->free();
        };
        return owner;
    }

    ManualTimers timers;
    ControllerBlock core{"QTNSimulTestCore"};
    // The records outlive the owner, which ends first.
    std::mutex mutex;
    std::vector<uint16_t> words;
    size_t seen = 0;
    RecordingProcess owner;
    ScopedProcess ownerScope{hooked(), "QTNSimulTestOwner"};
    QTNSimulDriver* driver = nullptr;
};

TEST_F(QTNSimulDriverTest, APulseClearsItsLineForItsOwnTimerWhateverItsLength)
{
    InBlock([] { QTNDriver::writePulse(QTNDriver::PULSE_START, 1); });
    EXPECT_EQ((std::vector<uint16_t>{0x5F}), Words(1));
    InBlock([] { QTNDriver::writePulse(QTNDriver::PULSE_STOP, 60000); });
    EXPECT_EQ((std::vector<uint16_t>{0x4F}), Words(1));
    Expire(0);
    EXPECT_EQ((std::vector<uint16_t>{0x6F}), Words(1)) << "the start pulse ends, the stop pulse runs on";
    Expire(1);
    EXPECT_EQ((std::vector<uint16_t>{0x7F}), Words(1));
    uint16_t word = 0;
    InBlock([&] { QTNDriver::readWord(QTNDriver::LINE_INPUT, word); });
    EXPECT_EQ(0x7F, word);
}

// Only the ready and shutdown lines can be pulled; what is reported follows the two-bit comparison of
// the mask with the image.
TEST_F(QTNSimulDriverTest, TheStaticLinesChangeByTheirLowTwoBits)
{
    const struct
    {
        bool pull;
        uint16_t mask;
        std::vector<uint16_t> reported;
    } steps[] = {
        {true, 0xFFFE, {0x7E}},  // ready pulled
        {true, 0xFFFE, {}},      // again: no change, no report
        {true, 0xFFBF, {0x7E}},  // the peak line's pull changes nothing but is reported
        {false, 0x40, {0x7E}},   // its release: the low bits 00 differ from 10
        {false, 0x01, {0x7F}},   // ready released
        {false, 0x01, {0x7F}},   // unchanged, reported: 01 differs from 11
        {false, 0x03, {}},       // unchanged, 11 as the image
        {true, 0xFFFD, {0x7D}},  // shutdown pulled
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.mask);
        InBlock([&] {
            if (step.pull)
                QTNDriver::clearLineBits(QTNDriver::LINE_OUTPUT, step.mask);
            else
                QTNDriver::setLineBits(QTNDriver::LINE_OUTPUT, step.mask);
        });
        EXPECT_EQ(step.reported, Words(step.reported.size()));
    }
    EXPECT_FALSE(driver->isHardware());
}
}  // namespace
