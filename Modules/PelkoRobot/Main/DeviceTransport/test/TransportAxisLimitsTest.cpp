/*
 * Checks which transport jobs open the position limits of the three motor drives. The motors go
 * into the robot registry, narrow limits are written to the simulated FPGA's registers, one job
 * runs until it comes back, and the same registers are read again. The job's own reply is not
 * judged, since its drive actions abort here. Registry, device and FPGA outlive the test, so the
 * motors are unregistered and the device is reset at the end.
 */
#include "BLDCMotorDrive.h"
#include "RobotMotorRegistry.h"
#include "ThetaMotor.h"
#include "TransportDeviceHost.h"
#include "TransportInitState.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
namespace F = TransportInitState;
using D = BLDCMotorDrive;

constexpr uint32_t Z_MOTOR_BASE = 0x40000300;
constexpr uint32_t Y_MOTOR_BASE = 0x40000400;
constexpr uint32_t THETA_MOTOR_BASE = 0x40000500;

// The robot's three motors in the registry, without a host: every drive action comes back aborted at
// once, and the test reads what the transport wrote into their drives' registers.
class RegisteredMotors
{
public:
    explicit RegisteredMotors(TransportDeviceHost& host) : host(host)
    {
        host.block.run([&] {
            z = std::make_unique<ZAxisMotor>(0, "ZAXIS", Z_MOTOR_BASE, 0x40000110, 0, 20.0);
            y = std::make_unique<YAxisMotor>(1, "YAXIS", Y_MOTOR_BASE, 0x40000150, 0, 20.0);
            theta = std::make_unique<ThetaMotor>(2, "THETA", THETA_MOTOR_BASE, 0x40000190, 0, 20.0);
        });
        // The motors must exist before they are registered. OnDevice changes the registry on the
        // device's host thread and waits for it. Note the argument order: y, theta, z.
        TransportDeviceHost::OnDevice(
            [&](DeviceTransport&) { RobotMotorRegistry::instance().setMotors(y.get(), theta.get(), z.get()); });
    }
    ~RegisteredMotors()
    {
        // Unregistering comes first, because the registry was given plain pointers that would
        // dangle once the motors are reset below.
        TransportDeviceHost::OnDevice(
            [](DeviceTransport&) { RobotMotorRegistry::instance().setMotors(nullptr, nullptr, nullptr); });
        host.block.run([&] {
            theta.reset();
            y.reset();
            z.reset();
        });
    }
    // Narrow limits on every drive, as a drive may hold them before the transport opens them.
    void NarrowLimits()
    {
        for (uint32_t base : BASES)
        {
            host.fpga.SetRegister32(base + D::OFFSET_LOWER_POSITION_LIMIT, static_cast<uint32_t>(-1000));
            host.fpga.SetRegister32(base + D::OFFSET_UPPER_POSITION_LIMIT, 1000);
        }
    }
    // Whether every drive's limits span the whole count range.
    bool LimitsOpen()
    {
        for (uint32_t base : BASES)
        {
            const auto lower = static_cast<int32_t>(host.fpga.GetRegister32(base + D::OFFSET_LOWER_POSITION_LIMIT));
            const auto upper = static_cast<int32_t>(host.fpga.GetRegister32(base + D::OFFSET_UPPER_POSITION_LIMIT));
            // One narrow bound on one drive is enough for false. A lower limit register of
            // 0xFFFFFC18, for example, reads as -1000 after the cast and is not the int32 minimum.
            if (lower != std::numeric_limits<int32_t>::min() || upper != std::numeric_limits<int32_t>::max())
                return false;
        }
        return true;
    }

private:
    static constexpr uint32_t BASES[] = {Z_MOTOR_BASE, Y_MOTOR_BASE, THETA_MOTOR_BASE};
    TransportDeviceHost& host;
    std::unique_ptr<ZAxisMotor> z;
    std::unique_ptr<YAxisMotor> y;
    std::unique_ptr<ThetaMotor> theta;
};

TEST(TransportAxisLimitsTest, TheReferencingAndTheBedRangeStepOfTheInitialisationOpenTheDrivesLimits)
{
    TransportDeviceHost& host = TransportDeviceHost::instance();
    TransportClient client(host.block.id());
    RegisteredMotors motors(host);
    const struct
    {
        const char* name;
        int32_t job;
        // The init state the device starts from decides what JOB_INITIALIZE still has to do: with
        // 0 or RANGE_ALL it opens the limits, with FULL it does not.
        uint32_t flags;
        bool opened;
    } cases[] = {
        {"the referencing opens them before its first drive action", JOB_INIT_REFERENCE, F::FULL, true},
        {"an initialisation that references", JOB_INITIALIZE, 0, true},
        {"an initialisation that checks the bed range only", JOB_INITIALIZE, F::RANGE_ALL, true},
        {"an initialisation of a fully initialised robot only homes", JOB_INITIALIZE, F::FULL, false},
        {"the bed range check on its own leaves them", JOB_CHECK_RANGE_BED, F::RANGE_ALL, false},
        {"the axis range check leaves them", JOB_CHECK_RANGE_AXIS, 0, false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        TransportDeviceHost::ResetDevice(each.flags, 1);
        // Narrowed again for each case, after the reset and before the job, because limits opened
        // by an earlier case would still stand in the registers.
        motors.NarrowLimits();
        client.Run(new ActionDeviceTransport_Public(each.job));
        EXPECT_EQ(each.opened, motors.LimitsOpen());
    }
    TransportDeviceHost::ResetDevice();
}
}  // namespace
