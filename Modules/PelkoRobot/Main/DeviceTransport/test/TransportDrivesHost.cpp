#include "TransportDrivesHost.h"

#include "CallInHost.h"
#include "OSUtilBlock.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceWait.h"
#include "RobotMotorRegistry.h"
#include "TransportDeviceHost.h"
#include "TransportInitState.h"

#include <gtest/gtest.h>

namespace
{
using S = PelkoSimulFPGA;

constexpr int FPGA_TICKS_PER_CYCLE = 5;
constexpr int CYCLES_PER_WAIT_TICK = OpSeqDeviceWait::PERIOD_MS / static_cast<int>(TransportDrivesHost::PERIOD_MS);

// The transport has one host at a time.
bool EndPlainHost()
{
    TransportDeviceHost::destroy();
    DeviceTransport::instance().clearHostPid();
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
        const int32_t owner = frame->host->GetPid();
        z = std::make_unique<ZAxisMotor>(0, "ZAXIS", S::Z_MOTOR_BLOCK, S::Z_CONTROLLER_BLOCK, owner, PERIOD_MS);
        y = std::make_unique<YAxisMotor>(1, "YAXIS", S::Y_MOTOR_BLOCK, S::Y_CONTROLLER_BLOCK, owner, PERIOD_MS);
        theta = std::make_unique<ThetaMotor>(2, "THETA", S::THETA_MOTOR_BLOCK, S::THETA_CONTROLLER_BLOCK, owner,
                                             PERIOD_MS);
        for (PelkoBLDCMotor* motor : std::initializer_list<PelkoBLDCMotor*>{z.get(), y.get(), theta.get()})
        {
            motor->registerTagWithHandler(0, 0);
            frame->host->addDevice(motor);
        }
        crm = std::make_unique<BLDCCombinedRampMoveOpSeqDev>(
            BLDCCombinedRampMoveOpSeqDev::Registers{S::CBR_CONTROL, 0x40000604, S::CBR_SPEED, S::CBR_END,
                                                    S::CBR_POSITION},
            0.00005);
        frame->host->addDevice(crm.get());
        RobotMotorRegistry& registry = RobotMotorRegistry::instance();
        registry.setMotors(y.get(), theta.get(), z.get());
        registry.rampMoveDevice = crm.get();
        frame->host->addDevice(&DeviceTransport::instance());
        factory->Start();
    });
    frame->Start({z.get(), y.get(), theta.get(), crm.get()});
    frame->ActivateTags({z.get(), y.get(), theta.get()});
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
    stepper.join();
    frame->End([&] {
        RobotMotorRegistry& registry = RobotMotorRegistry::instance();
        registry.setMotors(nullptr, nullptr, nullptr);
        registry.rampMoveDevice = nullptr;
        DeviceTransport::instance().clearHostPid();
        crm.reset();
        theta.reset();
        y.reset();
        z.reset();
        factory.reset();
    });
    OSUtil::KillBlock(block);
}

void TransportDrivesHost::Step()
{
    frame->Run([&] {
        for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
            simulation.tick();
        frame->Cycle();
    });
    // The host has taken the cycle before the next one comes.
    CallInHost(*theta, [] {});
    const int64_t cycle = ++cycles;
    if (observer)
        observer(fpga, cycle);
}
