/*
 * Runs a PelkoRobot on a test core with a simulated FPGA and checks how it handles events and
 * commands. SetUp starts a trigger recorder and then the robot; the tests send event signals to
 * the robot's process, or command signals through Command, which waits for the answer. The outcome
 * is read from the recorded triggers, the reply codes and a simulated valve register. Triggers and
 * register changes are polled for, because they can come after the send or the reply.
 */
#include "EventController.h"
#include "EventSignal.h"
#include "FPGASimulDriver.h"
#include "HardwareTestSupport.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ParElemKinds.h"
#include "PelkoRobot.h"
#include "TotabSignal.h"
#include "TriggerRecorder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The robot module in a core of the test tree, without its phased start: what it does with the events
// and commands it is given.
namespace
{
using Numbers = std::vector<int32_t>;

constexpr int32_t MODULE_CORE = 4;
// Limits the synchronous send, so that a command left unanswered fails the test and does not hang
// it.
constexpr int32_t COMMAND_TIMEOUT_MS = 10000;
constexpr uint32_t VALVE_BLOCK_2 = 0x40020F30;

class PelkoRobotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fpga.DriverInit();
        core.Run([this] {
            controller = std::make_unique<TriggerRecorder>();
            controller->Start();
            // The fraction-collector core's groups: a member of mask 4, a sender to mask 6.
            EventController::registerGroupMember(OSUtil::GetCurrentBlock(), 4);
            // Mask 6 is 4 | 2 and so contains the block's own group 4: triggers that the robot
            // sends to its groups come back to the recorder in this block.
            EventController::registerGroupSender(OSUtil::GetCurrentBlock(), 6);
            robot = std::make_unique<PelkoRobot>();
            robot->Start();
        });
    }
    void TearDown() override
    {
        // Both objects are destroyed on the core, the robot ahead of the recorder that was started
        // before it. Left to the fixture's destructor, they would be destroyed outside the core.
        core.Run([this] {
            robot.reset();
            controller.reset();
        });
    }

    // The command's reply code once the module has returned it.
    int32_t Command(int32_t token, const Numbers& arguments)
    {
        // Stays -1 if the send fails, because ASSERT_EQ leaves only the lambda and Command still
        // returns. No test expects -1, so the caller's check fails too.
        int32_t reply = -1;
        core.Run([&] {
            auto* instruction = new TotabSignal(token);
            std::unique_ptr<ParElem> head;
            ParElem* last = nullptr;
            for (int32_t value : arguments)
            {
                auto element = std::make_unique<ParElemInt>(value, ParElem::DIR_INOUT, false, 0, false);
                // Taken before the move, which leaves element empty. last then points to the tail,
                // where the next argument is attached: {4, 50, 1} becomes a list with 4 at its
                // head, followed by 50 and 1.
                ParElem* raw = element.get();
                if (last == nullptr)
                    head = std::move(element);
                else
                    last->setNext(std::move(element));
                last = raw;
            }
            instruction->setArgList(std::move(head));
            instruction->setOriginCommandUnit();
            instruction->setInstruction("TOKEN%d", static_cast<int>(token));
            SigBase* signal = instruction;
            ASSERT_EQ(OSUtil::SYNC_RETURNED,
                      OSUtil::SendSynchronousSignal(signal, robot->GetPid(), nullptr, COMMAND_TIMEOUT_MS));
            // The acknowledge flag must agree with the reply code: 1 for code 0 and 0 for any
            // other. Both are read before the signal is freed.
            EXPECT_EQ(instruction->getReplyCode() == 0 ? 1 : 0, instruction->getAck());
            reply = instruction->getReplyCode();
            instruction->free();
        });
        return reply;
    }

    FPGASimulDriver fpga;
    TestCore core{"PelkoRobotTest", MODULE_CORE};
    std::unique_ptr<TriggerRecorder> controller;
    std::unique_ptr<PelkoRobot> robot;
};

// Seven events go in and four triggers are expected in this order, so three of the events raise no
// trigger.
TEST_F(PelkoRobotTest, ItsEventsBecomeTriggersOfItsGroupAndOthersOnlyReachTheDevices)
{
    core.Run([this] {
        for (int32_t event : {128, 130, 129, 131, 134, 135, 133})
            OSUtil::Send(new EventSignal('x', event, 0, 0, false), robot->GetPid());
    });
    EXPECT_TRUE(WaitUntil([&] { return controller->Triggers().size() >= 4; }));
    EXPECT_EQ((Numbers{4, 93, 565, 564}), controller->Triggers());
}

TEST_F(PelkoRobotTest, ItAnswersItsValveAndLightCommandsAndRefusesWhatNoDeviceTakes)
{
    struct Case
    {
        int32_t token;
        Numbers arguments;
        int32_t reply;
    };
    // The arguments go into the signal without passing the parser, so values outside a syntax
    // range reach the module too. The light command accepts 1 and 3 as its first argument and
    // refuses 0 and 4 with 502. 17510 and 17514 have rows in the syntax tables, yet the module
    // answers them with 503.
    const Case cases[] = {
        {PelkoRobot::TOKEN_SOLE_SWITCH, {4, 50, 1}, 502}, {PelkoRobot::TOKEN_SOLE_SWITCH, {10, 0, 0}, 502},
        {PelkoRobot::TOKEN_LIGHT_DRAWER, {1, 1}, 0},       {PelkoRobot::TOKEN_LIGHT_DRAWER, {3, 0}, 0},
        {PelkoRobot::TOKEN_LIGHT_DRAWER, {4, 1}, 502},     {PelkoRobot::TOKEN_LIGHT_DRAWER, {0, 1}, 502},
        {17510, {1}, 503},                                 {17514, {0, 0, 0}, 503},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.token);
        EXPECT_EQ(test.reply, Command(test.token, test.arguments));
    }
    // The robot's allocation is a command of the allocation device, which answers it itself.
    EXPECT_NE(PelkoRobot::REPLY_NOT_HANDLED, Command(17401, {0}));
    EXPECT_EQ(0u, fpga.GetRegister32(VALVE_BLOCK_2) & 7) << "no valve switched";
    // Valve device 2 opens its valve 0 after the answer, then closes it.
    EXPECT_EQ(0, Command(PelkoRobot::TOKEN_SOLE_SWITCH, {2, 0, 1}));
    // The low three bits go from 0 to 3 (binary 011) when the valve opens and to 1 (001) when it
    // closes: bit 1 follows the valve and bit 0 stays set.
    EXPECT_TRUE(WaitUntil([&] { return (fpga.GetRegister32(VALVE_BLOCK_2) & 7) == 3; }));
    EXPECT_EQ(0, Command(PelkoRobot::TOKEN_SOLE_SWITCH, {2, 0, 0}));
    EXPECT_TRUE(WaitUntil([&] { return (fpga.GetRegister32(VALVE_BLOCK_2) & 7) == 1; }));
}
}  // namespace
