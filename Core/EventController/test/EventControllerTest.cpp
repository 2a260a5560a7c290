#include "ControllerBlock.h"
#include "EventController.h"
#include "EventControllerAccess.h"
#include "EventSignal.h"
#include "FunctionProcess.h"
#include "OSUtil.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// Runs body in a new process of block and waits until it has returned.
void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("EventControllerTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
}

// Two blocks; the first has an event controller, started.
class EventControllerTest : public ::testing::Test
{
protected:
    EventControllerTest()
        : controllerBlock("EventControllerTestBlock"),
          block(controllerBlock.id()),
          otherBlock(OSUtil::CreateBlock("EventControllerOtherBlock", 0, "", true)),
          access(&controllerBlock.getAccess())
    {
        controllerBlock.runPhases(EventController::PHASE_PREPARE);
    }
    ~EventControllerTest() override { OSUtil::KillBlock(otherBlock); }

    ControllerBlock controllerBlock;
    int32_t block;
    int32_t otherBlock;
    EventControllerAccess* access;
};

TEST_F(EventControllerTest, EachBlockReachesOnlyItsOwnController)
{
    EventController* found = nullptr;
    InBlock(block, [&] {
        found = EventController::getInstance();
        EventController::sendTrigger(12);
        EventController::sendTrigger(13);
    });
    EXPECT_EQ(access->getController(), found);
    EXPECT_EQ("EventController", OSUtil::GetProcessName(found->GetPid()));
    EXPECT_TRUE(WaitUntil([&] { return found->getTriggers() == std::vector<int32_t>{12, 13}; }));

    InBlock(otherBlock, [&] {
        found = EventController::getInstance();
        EventController::sendTrigger(14);
    });
    EXPECT_EQ(nullptr, found);
    // The trigger of the block without a controller went nowhere: a later one of the block comes next.
    InBlock(block, [&] { EventController::sendTrigger(15); });
    EXPECT_TRUE(WaitUntil([&] { return access->getController()->getTriggers() == std::vector<int32_t>{12, 13, 15}; }));
}

TEST_F(EventControllerTest, AnErrorIsAnErrorEventFollowedByTriggerOne)
{
    static std::vector<std::vector<int32_t>> events;
    events.clear();
    EventSignal::setSendEventHandlers(
        [](int32_t type, int32_t number, int32_t parameter, int32_t, int32_t, bool) -> uint8_t {
            events.push_back({type, number, parameter});
            return 1;
        },
        [](EventSignal* signal) { signal->free(); });
    InBlock(block, [&] {
        EventController::sendEvent('V', 180, 0);
        EventController::sendError(3101, 7);
    });
    EventSignal::setSendEventHandlers(nullptr, nullptr);
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{'V', 180, 0}, {'E', 3101, 7}}), events);
    EXPECT_TRUE(WaitUntil([&] { return access->getController()->getTriggers() == std::vector<int32_t>{1}; }));
}

TEST_F(EventControllerTest, AnInstalledSenderTakesTriggersAndEventsInOrder)
{
    class Recorder final : public EventController::Sender
    {
    public:
        void trigger(int32_t number) override { seen.push_back("T" + std::to_string(number)); }
        void event(int32_t type, int32_t number, int32_t parameter) override
        {
            seen.push_back(std::string(1, static_cast<char>(type)) + std::to_string(number) + "," +
                           std::to_string(parameter));
        }
        std::vector<std::string> seen;
    } recorder;
    EventController::Sender* previous = EventController::installSender(&recorder);
    InBlock(otherBlock, [&] { EventController::sendError(20, 2); });
    EventController::installSender(previous);
    EXPECT_EQ((std::vector<std::string>{"E20,2", "T1"}), recorder.seen);
}

TEST_F(EventControllerTest, GroupWordsCollectTheirBitsAndAModuleLikeCoreIsInGroupOne)
{
    EXPECT_EQ(EventControllerAccess::GROUP_MODULE, EventController::getGroupMembers(block) & 1);
    EXPECT_EQ(0u, EventController::getGroupMembers(otherBlock));
    EventController::registerGroupMember(otherBlock, 4);
    EventController::registerGroupMember(otherBlock, 2);
    EXPECT_EQ(6u, EventController::getGroupMembers(otherBlock));
}
}  // namespace
