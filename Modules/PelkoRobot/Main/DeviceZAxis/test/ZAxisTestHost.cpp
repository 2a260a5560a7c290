/*
 * Builds on demand the single simulated host of the Z-axis device that the tests share, and ends
 * it after the last test. Tests set the axis and the device state through Place; the scripted
 * motor then answers drive actions by writing the same position register that Place writes and
 * Position_um reads. Drive position and test position therefore meet only in the simulated FPGA.
 */
#include "ZAxisTestHost.h"

#include "BLDCMotorAction.h"
#include "BLDCMotorDrive.h"
#include "OpSeqDeviceParallel.h"
#include "OpSeqDeviceSerial.h"

namespace
{
// Returned by reference, so that instance() and destroy() change the same pointer.
ZAxisTestHost*& Slot()
{
    static ZAxisTestHost* host = nullptr;
    return host;
}

// Ends the host after the last test, while the OS model still runs.
class HostEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { ZAxisTestHost::destroy(); }
};
// GoogleTest takes ownership of the environment; registering it during static initialisation puts
// it in place before the tests run.
const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

ZAxisTestHost& ZAxisTestHost::instance()
{
    if (Slot() == nullptr)
        Slot() = new ZAxisTestHost();
    return *Slot();
}

void ZAxisTestHost::destroy()
{
    // Deleting null does nothing, so a run that never asked for the host ends here without effect.
    delete Slot();
    Slot() = nullptr;
}

// The block is the last member declared, so the FPGA and the pointers that its callback fills are
// constructed before it.
ZAxisTestHost::ZAxisTestHost()
    : block("ZAxisTest", [this](InitSignal&) {
          motor = std::make_unique<ScriptedZAxisMotor>(0, "ZAXIS", Z_MOTOR_BASE, Z_CONTROLLER_BASE, 0, 20.0);
          DeviceZAxis::instance().setMotor(*motor);
          process = std::make_unique<OpSeqDeviceProcess>("PelkoRobot", true, 25);
          process->addDevice(&DeviceZAxis::instance());
          process->Start();
          locking = std::make_unique<OpSeqDeviceProcess>("RobotLocking", false, 25);
          locking->Start();
      })
{
    block.runPhases(6);
}

ZAxisTestHost::~ZAxisTestHost()
{
    // The processes go before the motor, which their device works with.
    block.run([&] {
        process.reset();
        locking.reset();
        OpSeqDeviceSerial::destroyInstance();
        OpSeqDeviceParallel::destroyInstance();
        motor.reset();
    });
}

void ZAxisTestHost::Place(int32_t position_um, int32_t initState, bool operating, int32_t homeState)
{
    // The cast keeps the bits of a negative count, and Position_um casts them back.
    fpga.SetRegister32(Z_MOTOR_BASE + BLDCMotorDrive::OFFSET_ACTUAL_POSITION,
                       static_cast<uint32_t>(motor->positionToCounts(position_um)));
    OnDevice([&](DeviceZAxis& device) {
        device.initState = initState;
        device.inOperatingState = operating;
        device.homeState = homeState;
        device.reportedInitState = initState;
        device.reportedOperatingState = operating;
    });
}

int32_t ZAxisTestHost::Position_um()
{
    return static_cast<int32_t>(motor->countsToPosition(
        static_cast<int32_t>(fpga.GetRegister32(Z_MOTOR_BASE + BLDCMotorDrive::OFFSET_ACTUAL_POSITION))));
}

void ScriptedZAxisMotor::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<BLDCMotorAction>(getCurrentAction(channel));
    if (action == nullptr)
        return;
    int32_t reply = OpSeqAction::RA_DONE;
    if (action->isMove())
    {
        const int32_t from = getDrive().getDrivePosition();
        // A relative move adds to the present position: from 1000 counts, -300 gives 700.
        const int32_t target = action->job == BLDCMotorAction::MOVE_ABSOLUTE ? action->position : from + action->position;
        const int32_t bottom = bottom_um ? positionToCounts(*bottom_um) : 0;
        // Compared in counts, and strictly: with the bottom at 500, a target of 400 stops at 500
        // as blocked, while 500 itself is reached freely.
        const bool blocked = bottom_um && target < bottom;
        FPGADriver::instance()->SetRegister32(ZAxisTestHost::Z_MOTOR_BASE + BLDCMotorDrive::OFFSET_ACTUAL_POSITION,
                                              static_cast<uint32_t>(blocked ? bottom : target));
        action->transientMonitorWord = blocked ? BLDCMotorDrive::TransientMonitorState::BLOCKED_POS : 0;
        // The monitor word shows the block in either case; only the reply depends on whether it
        // was expected.
        if (blocked && !action->requestedConfig.ExpectBlocking)
            reply = BLDCMotorDrive::RE_UNEXPECTED_BLOCKED;
    }
    // Finished last, so the position and monitor word are set before the action goes back.
    finishAction(reply, channel);
}
