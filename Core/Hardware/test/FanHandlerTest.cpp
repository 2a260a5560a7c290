/*
 * Checks which cores share a fan handler and how a slave's fan is controlled and watched over CAN.
 * The handler belongs to the core that calls, so calls to its static functions run inside a core
 * through Run or run. The slave test starts a core phase by phase, then follows the messages to a
 * recording proxy and sends the replies itself. The handler works on signals, so results are
 * awaited, not read at once.
 */
#include "CanSlaveAppSig.h"
#include "CanSlaveFan.h"
#include "CanSlaveProxyRecorder.h"
#include "ControllerBlock.h"
#include "FanHandler.h"
#include "ManualTimers.h"
#include "OSUtilSignal.h"
#include "TimeOverSignal.h"
#include "HardwareTestSupport.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
TEST(FanHandlerTest, TheModuleHandlerIsSharedByTheStaticAndModuleCoresAndEachSlaveCoreHasItsOwn)
{
    PanicRecorder panics;
    // The number is the core's type, which decides the handler: types 2 and 4 share one, while
    // each core of type 6 gets its own.
    TestCore staticCore("FanStatic", 2);
    TestCore moduleCore("FanModule", 4);
    TestCore firstSlave("FanSlave1", 6);
    TestCore secondSlave("FanSlave2", 6);
    FanHandler* module = nullptr;
    FanHandler* first = nullptr;
    FanHandler* second = nullptr;
    staticCore.Run([&] {
        FanHandler::create();
        module = FanHandler::instance();
    });
    firstSlave.Run([&] {
        FanHandler::create();
        first = FanHandler::instance();
    });
    secondSlave.Run([&] {
        FanHandler::create();
        second = FanHandler::instance();
    });
    ASSERT_NE(nullptr, module);
    EXPECT_TRUE(module->isMainCore());
    // This core has not called create(); it finds the handler made in the static core.
    moduleCore.Run([&] { EXPECT_EQ(module, FanHandler::instance()); });
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isMainCore());
    EXPECT_NE(0, first->GetPid());
    EXPECT_TRUE(panics.Texts().empty());

    // A second module handler is refused; the first stays.
    moduleCore.Run([&] { FanHandler::create(); });
    EXPECT_EQ(std::vector<std::string>{"2nd instance"}, panics.Texts());
    moduleCore.Run([&] { EXPECT_EQ(module, FanHandler::instance()); });

    firstSlave.Run([] { FanHandler::destroy(); });
    secondSlave.Run([&] { EXPECT_EQ(second, FanHandler::instance()); });
    secondSlave.Run([] { FanHandler::destroy(); });
    // The module core may destroy the handler the static core created. After that, instance() and
    // destroy() in the static core panic once each, which gives the two "no instance" texts.
    moduleCore.Run([] { FanHandler::destroy(); });
    staticCore.Run([] {
        EXPECT_EQ(nullptr, FanHandler::instance());
        FanHandler::destroy();
    });
    EXPECT_EQ((std::vector<std::string>{"2nd instance", "no instance", "no instance"}), panics.Texts());
}

TEST(FanHandlerTest, OtherCoreTypesHaveNoFanHandler)
{
    PanicRecorder panics;
    for (const int32_t type : {3, 5, 7, 8})
    {
        TestCore core("FanOther" + std::to_string(type), type);
        core.Run([] {
            FanHandler::create();
            EXPECT_EQ(nullptr, FanHandler::instance());
            FanHandler::destroy();
        });
    }
    // Four types with three calls each, create, instance and destroy, and every call panics once.
    EXPECT_EQ(std::vector<std::string>(12, "unexpected block"), panics.Texts());
}

// A speed reply of the slave: the fan number, then the given bytes.
void Reply(int32_t handler, std::vector<uint8_t> bytes)
{
    // Neither the buffer nor the signal is freed here; both are handed on with the send. The
    // length is cast to 8 bits, so a reply can have at most 255 bytes.
    auto* data = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), data);
    OSUtil::Send(new CanSlaveAppDataSig(CanSlaveFan::APP_GROUP, 0, data, static_cast<uint8_t>(bytes.size())), handler);
}

// A hosted slave's core (type 6) with a real event controller; its non-volatile memory is left out.
TEST(FanHandlerSlaveTest, ASlaveFanIsReachedThroughTheProxyOnGroupEightOnceTheSlaveIsConnected)
{
    PanicRecorder panics;
    ManualTimers timers;
    CanSlaveProxyRecorder proxy;
    std::unique_ptr<CoreConfiguration> configuration;
    // The type must be set before create(), which chooses the handler by it.
    ControllerBlock core("FanSlaveCore", [&](InitSignal& init) {
        configuration = std::make_unique<CoreConfiguration>("FanSlaveCore");
        configuration->SetType(6);
        init.setPid("CanSlaveProxy", proxy.scoped.pid);
        FanHandler::create();
    });
    FanHandler* handler = nullptr;
    core.run([&] { handler = FanHandler::instance(); });
    ASSERT_NE(nullptr, handler);
    core.runPhases(4);
    EXPECT_TRUE(WaitUntil([&] { return proxy.Lines() == std::vector<std::string>{"reg 8"}; }));
    // The connection notice waits in the queue for phase 5.
    OSUtil::Send(new CanSlaveAppConSig(), handler->GetPid());
    core.runPhase(5);
    core.runPhase(6);
    // Taking the triggers also empties the list, so the check at the end sees only the later ones.
    EXPECT_EQ(std::vector<int32_t>{FanHandler::TRIGGER_MONITORING_ON}, core.takeTriggers());

    core.run([] {
        FanHandler::addCanSlaveFan(0, true);
        FanHandler::setDuty(0, 80);
    });
    EXPECT_TRUE(WaitUntil([&] { return proxy.Lines().size() == 2; }));
    // Group 8, fan 0, then the duty scaled to 16 bits: 80 % of 65535 is 52428, or 0xCCCC, sent as
    // 204 and 204.
    EXPECT_EQ("app 8,1:0,204,204", proxy.Lines().back()) << "52428, big-endian";
    ASSERT_FALSE(timers.Timers().empty());
    const ManualTimers::Timer poll = timers.Timers().back();
    EXPECT_EQ(FanHandler::POLL_MS, poll.timeMs);
    EXPECT_EQ(-1, poll.repetition);
    // Manual timers do not run out by themselves, so the test sends the expiry, with the timer's
    // own cookie and handle. The handler then asks for the fan's speed.
    OSUtil::Send(new TimeOverSignal(poll.cookie, poll.handle, poll.timeMs, 1), handler->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return proxy.Lines().size() == 3; }));
    EXPECT_EQ("app 8,0:0,0,0", proxy.Lines().back());

    // Six low replies stall the fan, a good one recovers it; a short reply and one for a fan that does
    // not exist change nothing.
    for (int i = 0; i < 6; ++i)
        Reply(handler->GetPid(), {0, 0, 4});
    Reply(handler->GetPid(), {0, 1});
    Reply(handler->GetPid(), {3, 0, 200});
    // Sent last on purpose: signals are handled in order, so once the speed reads 0x1234 all
    // earlier replies have been processed and the triggers can be checked.
    Reply(handler->GetPid(), {0, 0x12, 0x34});
    EXPECT_TRUE(WaitUntil([&] {
        uint16_t speed = 0;
        core.run([&] { speed = FanHandler::getSpeed(0); });
        return speed == 0x1234;
    }));
    // One trigger for the stall and one for the recovery, although six low replies came.
    EXPECT_EQ((std::vector<int32_t>{230, 231}), core.takeTriggers());
    // The handler goes before the configuration of its core, and both are released inside that
    // core.
    core.run([] { FanHandler::destroy(); });
    core.run([&] { configuration.reset(); });
    for (const std::string& text : panics.Texts())
        EXPECT_EQ("Block not found", text) << "only the left-out memory is missed";
}
}  // namespace
