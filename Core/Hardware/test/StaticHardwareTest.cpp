/*
 * Checks the static core's hardware services as the service slots hand them out, against a
 * simulated FPGA and an interrupt controller made by the same maker. The tests set a register or
 * raise an interrupt and then read the register, the handler's result and the recorded panics.
 * FPGA and controller have to be started before handlers are installed, and a test learns whether
 * a source is free by installing a handler of its own on it.
 */
#include "EventController.h"
#include "FPGASimulDriver.h"
#include "HardwareTestSupport.h"
#include "InterruptController.h"
#include "PanicRecorder.h"
#include "ServiceSlot.h"
#include "StaticHardwareMaker.h"
#include "StaticMiscHardware.h"
#include "StatusInputHook.h"

#include <gtest/gtest.h>

#include <memory>

// The hardware services of the static core and its misc main, as the slots give them.
namespace
{
constexpr uint32_t STATUS_LAMP_REGISTER = 0x40020038;

TEST(StaticHardwareTest, TheBusPowerSwitchesOneBitOfTheStatusRegisterAndKeepsTheOthers)
{
    PanicRecorder panics;
    StaticHardwareMaker* maker = ServiceSlot<StaticHardwareMaker>::Get();
    StaticMiscHardware* misc = ServiceSlot<StaticMiscHardware>::Get();
    ASSERT_NE(nullptr, maker);
    ASSERT_NE(nullptr, misc);
    // Without the static core's hardware layer there is nothing to switch and no interrupt.
    misc->setBusPower(true);
    misc->installInterrupts();
    misc->removeInterrupts();
    EXPECT_TRUE(panics.Texts().empty());
    std::unique_ptr<StaticHardwarePart> fpga = maker->createSimulatedFpga();
    // The driver can be fetched once the simulated FPGA has started. The misc calls above came
    // earlier, had nothing to act on and raised no panic.
    EXPECT_EQ(1, fpga->start());
    FPGADriver* driver = FPGADriver::instance();
    ASSERT_NE(nullptr, driver);
    driver->SetRegister32(STATUS_LAMP_REGISTER, 0x00010003);
    // Power on sets bit 2 alone, so 0x00010003 becomes 0x00010007; power off clears it again. The
    // bits set beforehand show that the rest of the register is kept.
    misc->setBusPower(true);
    EXPECT_EQ(0x00010007u, driver->GetRegister32(STATUS_LAMP_REGISTER));
    misc->setBusPower(false);
    EXPECT_EQ(0x00010003u, driver->GetRegister32(STATUS_LAMP_REGISTER));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(StaticHardwareTest, TheMiscMainsInterruptsComeAndGoAndTheStatusInterruptClearsTheLinesBit)
{
    PanicRecorder panics;
    StaticHardwareMaker* maker = ServiceSlot<StaticHardwareMaker>::Get();
    StaticMiscHardware* misc = ServiceSlot<StaticMiscHardware>::Get();
    ASSERT_NE(nullptr, maker);
    ASSERT_NE(nullptr, misc);
    std::unique_ptr<StaticHardwarePart> fpga = maker->createSimulatedFpga();
    fpga->start();
    std::unique_ptr<StaticHardwarePart> interrupts = maker->createInterruptController();
    EXPECT_EQ(1, interrupts->start());
    TestCore core("StaticHardwareCore", 2);
    core.Run([&] {
        EventController::registerGroupSender(core.block, 1);
        FPGADriver::instance()->SetRegister32(StatusInputHook::STATUS_REGISTER, 0x00020003);
        misc->installInterrupts();
        // A request returns what the installed handler returns, 0 for both here. The one on 5 also
        // clears bit 0 of the status register, from 0x00020003 to 0x00020002.
        EXPECT_EQ(0, InterruptController::requestInterrupt(0, 0));
        EXPECT_EQ(0, InterruptController::requestInterrupt(5, 0));
        EXPECT_EQ(0x00020002u, FPGADriver::instance()->GetRegister32(StatusInputHook::STATUS_REGISTER));
        misc->removeInterrupts();
    });
    EXPECT_TRUE(panics.Texts().empty());
    // The misc main's source is free again, the line's stays installed.
    EXPECT_EQ(1, InterruptController::installHandler(0, [] { return 3; }, 0));
    EXPECT_EQ(3, InterruptController::requestInterrupt(0, 0));
    // The call returns 1 although the source is taken; the clash shows only in the recorded panic
    // text.
    EXPECT_EQ(1, InterruptController::installHandler(4, [] { return 3; }, 5));
    EXPECT_EQ((std::vector<std::string>{"source already active"}), panics.Texts());
}

TEST(StaticHardwareTest, TheStatusInputHookIsRemovedAgain)
{
    PanicRecorder panics;
    StaticHardwareMaker* maker = ServiceSlot<StaticHardwareMaker>::Get();
    ASSERT_NE(nullptr, maker);
    std::unique_ptr<StaticHardwarePart> fpga = maker->createSimulatedFpga();
    fpga->start();
    std::unique_ptr<StaticHardwarePart> interrupts = maker->createInterruptController();
    EXPECT_EQ(1, interrupts->start());
    TestCore core("StatusHookCore", 2);
    core.Run([&] {
        EventController::registerGroupSender(core.block, 1);
        StatusInputHook::install();
        // Unlike removeInterrupts in the test above, remove gives the line's source back: a new
        // handler goes in without a panic, and the result 3 shows that it is the one that answers.
        StatusInputHook::remove();
    });
    // The source is free for another handler.
    EXPECT_EQ(1, InterruptController::installHandler(4, [] { return 3; }, 5));
    EXPECT_EQ(3, InterruptController::requestInterrupt(5, 0));
    EXPECT_EQ(1, InterruptController::removeHandler(4, 5));
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
