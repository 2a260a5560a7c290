/*
 * Puts the robot's three axis motors and its combined-ramp device on the simulated register
 * blocks, working through a frame that the caller passes in. MakeDrives has to come first, since
 * the other steps use the pointers it fills.
 */
#include "RobotDriveSet.h"

#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "CallInHost.h"
#include "DeviceHostFrame.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceWait.h"
#include "PelkoSimulFPGA.h"
#include "ThetaMotor.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

const int RobotDriveSet::CYCLES_PER_WAIT_TICK = OpSeqDeviceWait::PERIOD_MS / static_cast<int>(PERIOD_MS);

RobotDriveSet::RobotDriveSet() = default;

// Defined here, where the drive types are complete, because unique_ptr cannot delete the header's
// forward-declared types.
RobotDriveSet::~RobotDriveSet() = default;

void RobotDriveSet::MakeDrives(DeviceHostFrame& frame)
{
    using S = PelkoSimulFPGA;
    const int32_t owner = frame.host->GetPid();
    z = std::make_unique<ZAxisMotor>(0, "ZAXIS", S::Z_MOTOR_BLOCK, S::Z_CONTROLLER_BLOCK, owner, PERIOD_MS);
    y = std::make_unique<YAxisMotor>(1, "YAXIS", S::Y_MOTOR_BLOCK, S::Y_CONTROLLER_BLOCK, owner, PERIOD_MS);
    theta = std::make_unique<ThetaMotor>(2, "THETA", S::THETA_MOTOR_BLOCK, S::THETA_CONTROLLER_BLOCK, owner,
                                         PERIOD_MS);
    // The frame gets raw pointers; ownership stays with this set.
    for (PelkoBLDCMotor* motor : Motors())
    {
        motor->registerTagWithHandler(0, 0);
        frame.host->addDevice(motor);
    }
    crm = std::make_unique<BLDCCombinedRampMoveOpSeqDev>(
        BLDCCombinedRampMoveOpSeqDev::Registers{S::CBR_CONTROL, 0x40000604, S::CBR_SPEED, S::CBR_END,
                                                S::CBR_POSITION},
        0.00005);
    frame.host->addDevice(crm.get());
}

void RobotDriveSet::StartDrives(DeviceHostFrame& frame) const
{
    frame.Start({z.get(), y.get(), theta.get(), crm.get()});
    frame.ActivateTags({z.get(), y.get(), theta.get()});
}

void RobotDriveSet::CycleDrives(DeviceHostFrame& frame, PelkoSimulFPGA& simulation) const
{
    frame.Run([&] {
        // From a reset divider the first five ticks give three axis passes, each later five give
        // four.
        for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
            simulation.tick();
        frame.Cycle();
    });
    // The empty body is a barrier: it makes this thread wait for the motors' host.
    CallInHost(*theta, [] {});
}

void RobotDriveSet::DeleteDrives()
{
    crm.reset();
    theta.reset();
    y.reset();
    z.reset();
}

std::vector<PelkoBLDCMotor*> RobotDriveSet::Motors() const
{
    // Holds null pointers before MakeDrives and after DeleteDrives.
    return {z.get(), y.get(), theta.get()};
}
