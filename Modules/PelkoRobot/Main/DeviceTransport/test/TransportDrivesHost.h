#pragma once

#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "DeviceHostFrame.h"
#include "DiagTestReceiver.h"
#include "EventTargetRecorder.h"
#include "FPGASimulDriver.h"
#include "InterruptController.h"
#include "ObjectDefinitionFactory.h"
#include "PelkoSimulFPGA.h"
#include "RobotDriveSet.h"
#include "ThetaMotor.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class TransportClient;

// The transport device with the robot's three motors and the combined-ramp device in a device process
// "PelkoRobot" of a block of its own, on the robot's simulated motion hardware, as the robot module has
// them. A stepper thread advances the time as fast as the host takes it: each control cycle of 20 ms is
// five ticks of the simulated FPGA and the acquisition tick, and every fifth one a tick of the block's
// wait device. After every cycle the host's observer sees the registers (the test's reflection sensor).
// The Y and theta axes are referenced by the transport's own referencing job, and the transport is then
// marked initialised and operating. Made and used on the test's thread; one at a time, and never beside
// the plain transport host of the other tests.
class TransportDrivesHost : public RobotDriveSet
{
public:
    explicit TransportDrivesHost(const std::function<void(FPGASimulDriver&, int64_t)>& observer = {});
    ~TransportDrivesHost();
    TransportDrivesHost(const TransportDrivesHost&) = delete;
    TransportDrivesHost& operator=(const TransportDrivesHost&) = delete;

    // The control cycles stepped so far; times on the test's clock are this times PERIOD_MS.
    int64_t Cycles() const { return cycles.load(); }

private:
    // First of all: the plain host of the other tests ends, with its FPGA and interrupt controller.
    const bool plainHostEnded;

public:
    FPGASimulDriver fpga;
    InterruptController interrupts;
    PelkoSimulFPGA simulation;
    EventTargetRecorder events;
    const int32_t block;
    DiagTestReceiver diag{block};
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<DeviceHostFrame> frame;
    std::unique_ptr<TransportClient> client;

private:
    void Step();

    std::function<void(FPGASimulDriver&, int64_t)> observer;
    std::atomic<int64_t> cycles{0};
    std::atomic<bool> stepping{true};
    std::thread stepper;
};
