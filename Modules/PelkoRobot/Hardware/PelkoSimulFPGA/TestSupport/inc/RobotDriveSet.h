#pragma once

#include <memory>
#include <vector>

class BLDCCombinedRampMoveOpSeqDev;
class DeviceHostFrame;
class PelkoBLDCMotor;
class PelkoSimulFPGA;
class ThetaMotor;
class YAxisMotor;
class ZAxisMotor;

// The robot's three motors and its combined-ramp device as the robot module makes them on its simulated
// motion hardware, for the hosts of tests and benchmarks that step the time in their own ways: one
// control cycle of PERIOD_MS is FPGA_TICKS_PER_CYCLE ticks of the simulated FPGA and then the acquisition
// tick that supervises the drives.
struct RobotDriveSet
{
    static constexpr double PERIOD_MS = 20.0;
    static constexpr int FPGA_TICKS_PER_CYCLE = 5;
    // Control cycles per tick of the block's wait device.
    static const int CYCLES_PER_WAIT_TICK;

    RobotDriveSet();
    ~RobotDriveSet();
    RobotDriveSet(const RobotDriveSet&) = delete;
    RobotDriveSet& operator=(const RobotDriveSet&) = delete;

    // Makes the drives, registers the motors' tags and adds all four to the frame's device process; on the
    // frame's host thread (inside DeviceHostFrame::Run).
    void MakeDrives(DeviceHostFrame& frame);
    // Starts the four devices and activates the motors' tags; on the test's thread.
    void StartDrives(DeviceHostFrame& frame) const;
    // One control cycle, taken by the host before it returns; on the test's thread.
    void CycleDrives(DeviceHostFrame& frame, PelkoSimulFPGA& simulation) const;
    // Deletes the drives, the ramp device first; inside DeviceHostFrame::End.
    void DeleteDrives();

    std::vector<PelkoBLDCMotor*> Motors() const;

    std::unique_ptr<ZAxisMotor> z;
    std::unique_ptr<YAxisMotor> y;
    std::unique_ptr<ThetaMotor> theta;
    std::unique_ptr<BLDCCombinedRampMoveOpSeqDev> crm;
};
