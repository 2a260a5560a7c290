#pragma once

#include "ActionRequester.h"
#include "DeviceHostFrame.h"
#include "DiagTestReceiver.h"
#include "EventTargetRecorder.h"
#include "FPGASimulDriver.h"
#include "InjectionValve.h"
#include "InjectionValveAction.h"
#include "InterruptController.h"
#include "OLStepperEncDrive.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceWait.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The valve in a device process of a block of its own with the object definitions, its drive stepped by
// the simulated FPGA's ticks on the time seam: a control cycle of 20 ms is five FPGA ticks of the
// drive and one acquisition tick; the wait device ticks with the cycles. Made and used on one thread.
class InjectionValveHost
{
public:
    static constexpr int FPGA_TICKS_PER_CYCLE = 5;
    static constexpr int CYCLE_MS = 20;

    InjectionValveHost() : block(OSUtil::CreateBlock("InjValveSeam", 0, "", true))
    {
        fpga.DriverInit();
        interrupts.init();
        frame = std::make_unique<DeviceHostFrame>(block, events, "InjValveCore", "InjValveHost",
                                                  static_cast<int>(OpSeqDeviceWait::PERIOD_MS) / CYCLE_MS,
                                                  [&] { factory = std::make_unique<ObjectDefinitionFactory>(false); });
        frame->Run([&] {
            valve = std::make_unique<InjectionValve>(5);
            frame->host->addDevice(valve.get());
            OLStepperMotorOpSeqDev::registerHostProcess(frame->host->GetPid());
            factory->Start();
        });
        frame->Start({&valve->driveDevice()});
        requester = std::make_unique<ActionRequester>(block, "InjValveRequester");
    }
    ~InjectionValveHost()
    {
        requester.reset();
        frame->End([&] {
            valve.reset();
            factory.reset();
        });
        OSUtil::KillBlock(block);
    }
    InjectionValveHost(const InjectionValveHost&) = delete;
    InjectionValveHost& operator=(const InjectionValveHost&) = delete;

    void Cycle()
    {
        frame->Run([&] {
            ++cycles;
            for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
                (void)OLStepperEncDrive::visitByName(InjectionValve::MOTOR_NAME,
                                                     [](OLStepperEncDrive& drive) { (void)drive.simulateTick(); });
            frame->Cycle();
        });
    }
    // Runs the job to its end, the time stepping meanwhile; its reply.
    int32_t Run(InjectionValveAction* job)
    {
        return requester->Finish(job, [&] { Cycle(); }).reply;
    }
    // Selects the pod once the object definitions hold the built-in pods, and initialises the valve.
    void Fit(const char* pod)
    {
        EXPECT_TRUE(WaitUntil([&] {
            return Run(new InjectionValveAction(InjectionValveAction::SET_PODTYPE, std::string(pod))) == 0;
        })) << pod;
        EXPECT_EQ(Run(new InjectionValveAction(InjectionValveAction::INIT, 0)), 0);
    }
    // The descriptions of the moves recorded since the last call, oldest first.
    std::vector<std::string> NewMoves()
    {
        std::vector<std::string> lines = diag.entries("InjValveMoves");
        std::vector<std::string> moves;
        for (size_t index = seen; index < lines.size(); ++index)
            moves.push_back(lines[index].substr(0, lines[index].find(',')));
        seen = lines.size();
        return moves;
    }
    // The valve's events since the last call, those of the depressurising and the errors.
    std::vector<std::string> NewEvents()
    {
        std::vector<std::string> all = events.Entries();
        std::vector<std::string> taken(all.begin() + static_cast<std::ptrdiff_t>(std::min(eventsSeen, all.size())),
                                       all.end());
        eventsSeen = all.size();
        std::vector<std::string> valveEvents;
        for (const std::string& event : taken)
        {
            if (event.rfind("V3301", 0) == 0 || event.rfind("E330", 0) == 0)
                valveEvents.push_back(event.substr(0, event.find(',')));
        }
        return valveEvents;
    }

    FPGASimulDriver fpga;
    InterruptController interrupts;
    EventTargetRecorder events;
    const int32_t block;
    DiagTestReceiver diag{block};
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<DeviceHostFrame> frame;
    std::unique_ptr<InjectionValve> valve;
    std::unique_ptr<ActionRequester> requester;
    size_t seen = 1;  // the column line
    size_t eventsSeen = 0;
    // The control cycles stepped so far.
    int cycles = 0;
};
