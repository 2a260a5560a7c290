#include "SlaveRequestQueue.h"

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "ProcessTestSupport.h"
#include "SlaveGpioInputPin.h"
#include "SlaveGpioOutputPin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The queue of group 128 toward a recording stand-in of "CanSlaveProxy", used from a process of a block.
class SlaveRequestQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        proxyProcess.onSignal = [this](SigBase* signal) {
            if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
            {
                uint8_t data[8] = {};
                const uint8_t length = message->copyData(data, sizeof data);
                std::string text = std::to_string(message->getGroup()) + ":" + std::to_string(message->getCommand());
                for (uint8_t i = 0; i < length; ++i)
                    text += " " + std::to_string(data[i]);
                sent.push_back(text);
            }
            signal->free();
        };
        core.run([&] { queue = std::make_unique<SlaveRequestQueue>(128, proxy.pid); });
    }

    // What went to the proxy since the last call, once count messages have come in all.
    std::vector<std::string> Sent(size_t count)
    {
        EXPECT_TRUE(proxyProcess.WaitForCount(count));
        std::vector<std::string> taken;
        taken.swap(sent);
        return taken;
    }

    RecordingProcess proxyProcess;
    ScopedProcess proxy{proxyProcess, "SlaveQueueTestProxy"};
    // Written by the proxy's thread before it counts the signal, read after WaitForCount.
    std::vector<std::string> sent;
    ControllerBlock core{"SlaveQueueTestCore"};
    std::unique_ptr<SlaveRequestQueue> queue;
};

TEST_F(SlaveRequestQueueTest, ARequestWaitsForTheAnswerToTheOneBeforeAndASwitchOffIsOnlySent)
{
    core.run([&] {
        queue->request(SlaveRequestQueue::QUERY_LEVEL, 1, 0);
        queue->request(SlaveRequestQueue::QUERY_LEVEL, 2, 0);
        queue->request(SlaveRequestQueue::EDGE_REPORTING, 2, SlaveRequestQueue::SWITCH_OFF);
        queue->request(SlaveRequestQueue::EDGE_REPORTING, 3, 0);
    });
    EXPECT_EQ((std::vector<std::string>{"128:2 1 0"}), Sent(1));
    core.run([&] { EXPECT_TRUE(queue->answered()); });
    EXPECT_EQ((std::vector<std::string>{"128:2 2 0"}), Sent(2));
    // The switch-off is sent and the next request follows at once.
    core.run([&] { EXPECT_TRUE(queue->answered()); });
    EXPECT_EQ((std::vector<std::string>{"128:3 2 1", "128:3 3 0"}), Sent(4));
    core.run([&] {
        EXPECT_TRUE(queue->answered());
        EXPECT_FALSE(queue->awaitsAnswer());
        // An answer nobody waits for changes nothing.
        EXPECT_FALSE(queue->answered());
        queue->request(SlaveRequestQueue::EDGE_REPORTING, 4, SlaveRequestQueue::SWITCH_OFF);
        EXPECT_FALSE(queue->awaitsAnswer());
    });
    EXPECT_EQ((std::vector<std::string>{"128:3 4 1"}), Sent(5));
}

// The slave takes inverted levels and the whole 32-bit duration of a contact's pulse.
TEST_F(SlaveRequestQueueTest, SlaveOutputsSendInvertedLevelsAndWholeDurations)
{
    core.run([&] {
        SlaveGpioOutputPin contact(17, *queue);
        contact.setLevel(true);
        contact.pulse(true, 100000, nullptr);
        SlaveGpioOutputPin line(9, *queue);
        line.setLevel(false);
    });
    EXPECT_EQ((std::vector<std::string>{"128:1 17 0", "128:0 17 0 0 1 134 160", "128:1 9 1"}), Sent(3));
}

TEST_F(SlaveRequestQueueTest, ASlaveInputQueuesItsQueriesAndReportingSwitches)
{
    core.run([&] {
        SlaveGpioInputPin line(6, 0, *queue);
        line.setEvents(true);
        line.setEvents(false);
        queue->clear();
    });
    EXPECT_EQ((std::vector<std::string>{"128:3 6 0"}), Sent(1));
}
}  // namespace
