#pragma once

#include "ActionRequester.h"
#include "DeviceCalibratedPeristalticPumpAction.h"
#include "DeviceCalibratedPeristalticPumps.h"
#include "DeviceHostFrame.h"
#include "EventTargetRecorder.h"
#include "FPGASimulDriver.h"
#include "InterruptController.h"
#include "InitSignal.h"
#include "ListCuProcess.h"
#include "MeteringPump.h"
#include "OLStepperEncDrive.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceWait.h"
#include "TempSensDS1820.h"
#include "WaitUntil.h"

#include <memory>
#include <string>
#include <vector>

// The program's metering pumps device in a device process of a block of its own, both pumps' drives
// stepped by the simulated FPGA's ticks on the time seam: a control cycle of 20 ms is five FPGA ticks of
// each drive and one acquisition tick. The device is the program's one (made on first use and kept):
// one host per test program, made and used on one thread.
class MeteringPumpHost
{
public:
    static constexpr int FPGA_TICKS_PER_CYCLE = 5;
    static constexpr int CYCLE_MS = 20;

    MeteringPumpHost() : block(OSUtil::CreateBlock("MeteringPumpSeam", 0, "", true))
    {
        fpga.DriverInit();
        interrupts.init();
        // The device registers its lists with the block's list unit.
        frame = std::make_unique<DeviceHostFrame>(block, events, "MeteringPumpCore", "MeteringPumpHost",
                                                  static_cast<int>(OpSeqDeviceWait::PERIOD_MS) / CYCLE_MS,
                                                  [&] {
                                                      lists = std::make_unique<ListCuProcess>();
                                                      lists->Start();
                                                  });
        // The list unit's controller link and other producers are not part of this core.
        for (const char* producer : {"Tavok", "ParameterHandler", "Cosy", "RawDataManagerProcess"})
            frame->init->setPid(producer, lists->GetPid());
        frame->Run([&] {
            device = DeviceCalibratedPeristalticPumps::instance();
            frame->host->addDevice(device);
            OLStepperMotorOpSeqDev::registerHostProcess(frame->host->GetPid());
        });
        frame->Start({device->pump(0).motor.get(), device->pump(1).motor.get()});
        requester = std::make_unique<ActionRequester>(block, "MeteringPumpRequester");
    }
    ~MeteringPumpHost()
    {
        requester.reset();
        frame->End([&] {
            device->clearHostPid();
            // The device started the program's temperature process; its owner in the program ends it so.
            (void)OSUtil::KillProcess(TempSensDS1820::instance().GetPid(), OSUtil::WAIT_INFINITE);
            TempSensDS1820::destroy();
            lists.reset();
        });
        OSUtil::KillBlock(block);
    }
    MeteringPumpHost(const MeteringPumpHost&) = delete;
    MeteringPumpHost& operator=(const MeteringPumpHost&) = delete;

    void Cycle()
    {
        frame->Run([&] {
            for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
                for (int32_t id : {0, 1})
                    (void)OLStepperEncDrive::visitByName(device->pump(id).name.c_str(),
                                                         [](OLStepperEncDrive& drive) { (void)drive.simulateTick(); });
            frame->Cycle();
        });
    }
    // Runs the job to its end, the time stepping meanwhile; its reply.
    int32_t Run(DeviceCalibratedPeristalticPumpAction* job)
    {
        return requester->Finish(job, [&] { Cycle(); }).reply;
    }
    // Where the pump's motor stands, read on the device's process.
    int32_t Position(int32_t id)
    {
        int32_t position = 0;
        frame->Run([&] { position = device->pump(id).motorPosition(); });
        return position;
    }
    // The pumps' events since the last call ("V33030,0"), those of the other devices left out, once at
    // least `expected` of them have come: the recorder takes them on its own thread, and a job's reply
    // can come before its events.
    std::vector<std::string> NewEvents(size_t expected = 0)
    {
        std::vector<std::string> pumpEvents;
        (void)WaitUntil([&] {
            const std::vector<std::string> all = events.Entries();
            for (; eventsSeen < all.size(); ++eventsSeen)
                if (all[eventsSeen].rfind("V3303", 0) == 0)
                    pumpEvents.push_back(all[eventsSeen]);
            return pumpEvents.size() >= expected;
        });
        return pumpEvents;
    }

    FPGASimulDriver fpga;
    InterruptController interrupts;
    EventTargetRecorder events;
    const int32_t block;
    std::unique_ptr<ListCuProcess> lists;
    std::unique_ptr<DeviceHostFrame> frame;
    DeviceCalibratedPeristalticPumps* device = nullptr;
    std::unique_ptr<ActionRequester> requester;
    size_t eventsSeen = 0;
};
