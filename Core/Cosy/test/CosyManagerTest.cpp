#include "Cosy.h"
#include "CosyEndSignal.h"
#include "CosyManager.h"
#include "CosyProcesses.h"
#include "EventController.h"
#include "FunctionProcess.h"
#include "OSUtil.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// The triggers and events of the blocks' processes while it lives ("T1", "E301:-2"). Any thread
// records; the test's thread reads.
class RecordingSender : public EventController::Sender
{
public:
    RecordingSender() : previous(EventController::installSender(this)) {}
    ~RecordingSender() { EventController::installSender(previous); }

    void trigger(int32_t number) override { add("T" + std::to_string(number)); }
    void event(int32_t type, int32_t number, int32_t parameter) override
    {
        add(static_cast<char>(type) + std::to_string(number) + ":" + std::to_string(parameter));
    }
    Strings Outputs()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return outputs;
    }

private:
    void add(const std::string& output)
    {
        std::lock_guard<std::mutex> guard(mutex);
        outputs.push_back(output);
    }

    EventController::Sender* previous;
    std::mutex mutex;
    Strings outputs;
};

// Runs body in a new process of block and waits until it has returned.
void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("CosyTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
}

class CosyManagerTest : public ::testing::Test
{
protected:
    CosyManagerTest() : block(OSUtil::CreateBlock("CosyTestBlock", 0, "", true))
    {
        RunInBlock(block, [&] { processes = std::make_unique<CosyProcesses>(); });
    }
    ~CosyManagerTest() override
    {
        RunInBlock(block, [&] { processes.reset(); });
        OSUtil::KillBlock(block);
    }

    // The result of the end notification of a start of selector; -1 when none comes.
    int32_t StartResult(const std::string& selector)
    {
        int32_t result = -1;
        RunInBlock(block, [&] {
            Cosy::startList(selector, 0, new CosyEndSignal(), 17);
            if (SignalHandle<CosyEndSignal> end = ReceiveSignal<CosyEndSignal>(WAIT_UNTIL_BOUND_MS))
                result = end->getResult();
        });
        return result;
    }

    RecordingSender sender;
    const int32_t block;
    std::unique_ptr<CosyProcesses> processes;
};

TEST_F(CosyManagerTest, AStartOfAnUnknownListEndsWith901AndRaisesError301WithTheListNumber)
{
    int32_t manager = 0;
    RunInBlock(block, [&] { manager = Cosy::getManagerPid(); });
    EXPECT_EQ("Cosy", OSUtil::GetProcessName(manager));
    EXPECT_EQ(0, Cosy::getManagerPid()) << "the test's block has no sequencer";

    EXPECT_EQ(CosyManager::REPLY_LIST_UNKNOWN, StartResult("-2"));
    EXPECT_EQ((Strings{"E301:-2", "T1"}), sender.Outputs());
    EXPECT_EQ(CosyManager::REPLY_LIST_UNKNOWN, StartResult("12"));
    EXPECT_EQ((Strings{"E301:-2", "T1", "E301:12", "T1"}), sender.Outputs());
}

TEST_F(CosyManagerTest, AStartWithoutNotificationAndAStopOfAnUnknownListAreTakenQuietly)
{
    RunInBlock(block, [&] {
        Cosy::stopList("-2");
        Cosy::startList("-3", 0, nullptr);
    });
    EXPECT_TRUE(WaitUntil([&] { return sender.Outputs().size() == 2; }));
    EXPECT_EQ((Strings{"E301:-3", "T1"}), sender.Outputs());
}
}  // namespace
