/*
 * Builds a running robot around the transport singleton and takes it down again. The constructor
 * brings up the simulated hardware, the block, the device process and the drives, starts the
 * thread that advances time, and only then runs the referencing job, whose moves need that time.
 * The destructor ends the client, the device state, the stepper, the process and the block in that
 * order. The transport and the motor registry outlive this host, so the motors and subscribers are
 * taken out of them at the end.
 */
#include "TransportDrivesHost.h"

#include "OSUtilBlock.h"
#include "OpSeqDeviceProcess.h"
#include "RobotMotorRegistry.h"
#include "TransportDeviceHost.h"
#include "TransportInitState.h"

#include <gtest/gtest.h>

namespace
{
// The transport has one host at a time.
bool EndPlainHost()
{
    TransportDeviceHost::destroy();
    DeviceTransport::instance().clearHostPid();
    // The result only lets the call initialise plainHostEnded, the first member, so that it runs
    // before fpga and interrupts are constructed.
    return true;
}
}  // namespace

TransportDrivesHost::TransportDrivesHost(const std::function<void(FPGASimulDriver&, int64_t)>& observer)
    : plainHostEnded(EndPlainHost()), block(OSUtil::CreateBlock("TransportDrives", 0, "", true)), observer(observer)
{
    fpga.DriverInit();
    interrupts.init();
    PelkoSimulFPGA::resetClassStateForTest();
    ThetaMotor::allowDefaultDriveObjectsAgain();
    frame = std::make_unique<DeviceHostFrame>(block, events, "TransportDrivesCore", "PelkoRobot", CYCLES_PER_WAIT_TICK,
                                              [&] { factory = std::make_unique<ObjectDefinitionFactory>(false); });
    frame->Run([&] {
        MakeDrives(*frame);
        RobotMotorRegistry& registry = RobotMotorRegistry::instance();
        registry.setMotors(y.get(), theta.get(), z.get());
        registry.rampMoveDevice = crm.get();
        frame->host->addDevice(&DeviceTransport::instance());
        factory->Start();
    });
    StartDrives(*frame);
    stepper = std::thread([this] {
        while (stepping)
            Step();
    });
    TransportDeviceHost::OnDevice([&](DeviceTransport& device) {
        // The transport's INIT phase 4 connects its sensor interrupt.
        device.initPhase4(frame->init);
        device.initStateFlags = 0;
        device.operating = 1;
    });
    client = std::make_unique<TransportClient>(block);
    const ReturnedJob referenced = client->Run(new ActionDeviceTransport_Public(JOB_INIT_REFERENCE));
    EXPECT_EQ(0, referenced.reply) << "the axes were not referenced";
    TransportDeviceHost::OnDevice([](DeviceTransport& device) { device.initStateFlags = TransportInitState::FULL; });
}

TransportDrivesHost::~TransportDrivesHost()
{
    client.reset();
    TransportDeviceHost::OnDevice([](DeviceTransport& device) {
        device.initStateFlags = 0;
        device.operating = 0;
        device.subscribers.clear();
        // As the block's end does: the sensor interrupt leaves the controller that ends with this host.
        device.deinitPhase5(nullptr);
    });
    stepping = false;
    // Step() works on *frame, so its thread must have ended before frame->End() takes the drives
    // away.
    stepper.join();
    frame->End([&] {
        RobotMotorRegistry& registry = RobotMotorRegistry::instance();
        // The registry was given plain pointers, so they are cleared before DeleteDrives() ends
        // the motors.
        registry.setMotors(nullptr, nullptr, nullptr);
        registry.rampMoveDevice = nullptr;
        DeviceTransport::instance().clearHostPid();
        DeleteDrives();
        factory.reset();
    });
    OSUtil::KillBlock(block);
}

void TransportDrivesHost::Step()
{
    // The host has taken the cycle before the next one comes.
    CycleDrives(*frame, simulation);
    // Counted once the cycle is done, so the observer, called on the stepper thread, gets 1 first;
    // cycle 50 stands for 1000 ms.
    const int64_t cycle = ++cycles;
    if (observer)
        observer(fpga, cycle);
}
