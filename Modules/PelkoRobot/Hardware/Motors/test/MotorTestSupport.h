#pragma once

#include "ActionRequester.h"
#include "AsyncTraceLines.h"
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorAction.h"
#include "CallInHost.h"
#include "CoreConfiguration.h"
#include "DiagTestReceiver.h"
#include "FPGASimulDriver.h"
#include "FunctionProcess.h"
#include "HardwareTestSupport.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqDeviceProcess.h"
#include "RunnableObject.h"
#include "TagEventSig.h"
#include "ThetaMotor.h"
#include "TraceSignalProbe.h"
#include "WaitUntil.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The robot's register bases of the three axes.
struct RobotAxisBases
{
    static constexpr uint32_t Y_A = 0x40000400;
    static constexpr uint32_t Y_B = 0x40000150;
    static constexpr uint32_t THETA_A = 0x40000500;
    static constexpr uint32_t THETA_B = 0x40000190;
    static constexpr uint32_t Z_A = 0x40000300;
    static constexpr uint32_t Z_B = 0x40000110;
};

// The requester of the motor tests; what comes back of a job keeps its reply and drive-object name.
using MotorRequester = ActionRequester;

// The robot's three motors at their register bases with a period of 20 ms in a block of their own: the
// simulated FPGA, a hosting object-definition factory, a stand-in for the block's diagnosis process, and
// the device process "RobotMotors" that hosts the motors. INIT phases 1 and 2 run through the block's
// init signal (the motors' phase 2 registers theta's default drive objects); phase 3 and the activation
// are run on the host thread by the test, in the order it chooses. Made and used on the test's thread.
class MotorCell
{
public:
    static constexpr double PERIOD_MS = 20.0;

    explicit MotorCell(bool startPhases = true)
        : block(OSUtil::CreateBlock("MotorCell", 0, "", true))
    {
        fpga.DriverInit();
        ThetaMotor::allowDefaultDriveObjectsAgain();
        Run([&] {
            core = std::make_unique<CoreConfiguration>("MotorCellCore");
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            factory = std::make_unique<ObjectDefinitionFactory>(false);
            host = std::make_unique<OpSeqDeviceProcess>("RobotMotors", true, 25);
            AppProcess::SetInitSignal(nullptr);
            const int32_t owner = host->GetPid();
            using B = RobotAxisBases;
            z = std::make_unique<ZAxisMotor>(0, "ZAXIS", B::Z_A, B::Z_B, owner, PERIOD_MS);
            y = std::make_unique<YAxisMotor>(1, "YAXIS", B::Y_A, B::Y_B, owner, PERIOD_MS);
            theta = std::make_unique<ThetaMotor>(2, "THETA", B::THETA_A, B::THETA_B, owner, PERIOD_MS);
            for (PelkoBLDCMotor* motor : Motors())
                host->addDevice(motor);
            factory->Start();
            host->Start();
        });
        requester = std::make_unique<MotorRequester>(block);
        if (startPhases)
            RunPhases();
    }
    ~MotorCell()
    {
        requester.reset();
        Run([&] {
            lines.reset();
            host.reset();
            theta.reset();
            y.reset();
            z.reset();
            factory.reset();
            TraceSignalProbe::destroyInstance();
            core.reset();
        });
        if (init != nullptr)
            init->free();
        OSUtil::KillBlock(block);
    }
    MotorCell(const MotorCell&) = delete;
    MotorCell& operator=(const MotorCell&) = delete;

    std::vector<PelkoBLDCMotor*> Motors() const { return {z.get(), y.get(), theta.get()}; }

    // INIT phases 1 and 2 of the block.
    void RunPhases()
    {
        Run([&] {
            runInitPhase(1, init);
            runInitPhase(2, init);
        });
        phasesRun = true;
    }
    void Run(const std::function<void()>& body) const { RunInBlock(block, body); }
    // Runs body on the motors' host thread; before INIT phase 1 has told the motors their host, in a
    // process of the block.
    void InHost(const std::function<void()>& body)
    {
        if (!phasesRun)
        {
            Run(body);
            return;
        }
        EXPECT_EQ(CallInHost(*theta, body), 0);
    }
    // INIT phase 3 of each motor, on the host thread.
    void RunPhase3()
    {
        InHost([&] {
            for (PelkoBLDCMotor* motor : Motors())
                motor->initPhase3(nullptr);
        });
    }
    // The activation of the motor by its tag's read event, on the host thread.
    void Activate(PelkoBLDCMotor& motor)
    {
        InHost([&] {
            TagEventSig event(motor.getTag().getTagName());
            event.setEvent(TagEventSig::EVENT_READ);
            motor.onTagEvent(&event);
        });
    }
    // The reply and drive-object name of a job of the motor run through the requester.
    ReturnedJob Job(PelkoBLDCMotor& motor, int32_t job, const std::string& driveObjectName = "")
    {
        auto* action = new BLDCMotorAction(motor.getMotorId(), job);
        action->driveObjectName = driveObjectName;
        return requester->Finish(action);
    }
    // From now on the lines of the scopes are kept (made in the block, for its trace bits).
    void TraceScopes(std::initializer_list<const char*> scopes)
    {
        Run([&] { lines = std::make_unique<AsyncTraceLines>(scopes, TraceScope::ASYNC | TraceScope::LEVEL1); });
    }
    // The "Motor-data: " entries of the motor's event log ("0,ok,Motor-data: set,'[a] -> [a]',success").
    std::vector<std::string> MotorData(const PelkoBLDCMotor& motor)
    {
        std::vector<std::string> found;
        for (const std::string& entry : diag.entries(std::string("BLDCEVENT_") + motor.getName()))
        {
            if (entry.find("Motor-data: ") != std::string::npos)
                found.push_back(entry);
        }
        return found;
    }
    uint32_t Reg(uint32_t address) { return fpga.GetRegister32(address); }

    FPGASimulDriver fpga;
    const int32_t block;
    DiagTestReceiver diag{block};
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<OpSeqDeviceProcess> host;
    std::unique_ptr<ZAxisMotor> z;
    std::unique_ptr<YAxisMotor> y;
    std::unique_ptr<ThetaMotor> theta;
    std::unique_ptr<MotorRequester> requester;
    std::unique_ptr<AsyncTraceLines> lines;
    bool phasesRun = false;
};
