#pragma once

#include "AbortSignal.h"
#include "Broadcast.h"
#include "FPGASimulDriver.h"
#include "InitSignal.h"
#include "ManualTimers.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "RunnableObject.h"
#include "SolenoidValveActionNotAborting.h"
#include "SolenoidValveDeviceNotAborting.h"
#include "SolenoidValveNotAborting.h"
#include "TimeOverSignal.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The simulated FPGA of the valve tests, initialised. A valve driver whose overcurrent persists may be
// played: the error flag of that control register then reads set whatever was written. Any thread reads
// and writes.
class ValveFpga : public FPGASimulDriver
{
public:
    ValveFpga() { DriverInit(); }
    uint32_t GetRegister32(uint32_t address) override
    {
        const uint32_t value = FPGASimulDriver::GetRegister32(address);
        return address == persistentError.load() ? value | SolenoidValveNotAborting::ERROR : value;
    }
    // 0: no register.
    void persistError(uint32_t controlRegister) { persistentError.store(controlRegister); }

private:
    std::atomic<uint32_t> persistentError{0};
};

// The four valve blocks of the robot module, in the order it builds them: valve device, valve count,
// control register, divisor, scale and the two drive values (to registers A and B).
struct ValveBlockConfig
{
    uint32_t device;
    uint8_t valves;
    uint32_t control;
    uint16_t divisor;
    uint16_t scale;
    int32_t driveA;
    int32_t driveB;
};
inline const std::vector<ValveBlockConfig>& RobotValveBlocks()
{
    static const std::vector<ValveBlockConfig> blocks = {
        {1, 2, 0x40020F20, 50, 825, 65000, 16873},
        {2, 6, 0x40020F30, 50, 825, 65000, 16873},
        {0, 2, 0x40020F10, 50, 825, 65000, 16873},
        {3, 3, 0x40020E18, 20, 825, 26100, 1166},
    };
    return blocks;
}

// A block built from its configuration with registers A, B and C following the control register, given
// its drive values.
inline SolenoidValveNotAborting* MakeValveBlock(const ValveBlockConfig& config)
{
    auto* block = new SolenoidValveNotAborting(config.valves, config.control, config.divisor, config.scale);
    block->setRegisterA(config.control + 4);
    block->setRegisterB(config.control + 8);
    block->setRegisterC(config.control + 12);
    block->writeRegisterA(config.driveA);
    block->writeRegisterB(config.driveB);
    return block;
}

// What came back of a valve action.
struct ReturnedValveAction
{
    int32_t device;
    int32_t job;
    int32_t valve;
    int32_t reply;
};

// A requester process: executes the valve actions sent to it that are new and records those that come
// back. Its handler runs on its own thread; any thread reads what it recorded.
class ValveRequester : public RunnableObject
{
public:
    explicit ValveRequester(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "ValveRequester", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~ValveRequester() override { (void)OSUtil::KillProcess(pid); }  // another process: never false

    void sigHandler(SigBase* signal) override
    {
        auto* action = signalCast<SolenoidValveActionNotAborting>(signal);
        if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
        {
            action->execute();
            return;
        }
        if (action != nullptr)
        {
            std::lock_guard<std::mutex> guard(mutex);
            returned.push_back({action->getChannel(), action->getJob(), action->getValveNo(), action->getReply()});
        }
        signal->free();
    }
    std::vector<ReturnedValveAction> Returned()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return returned;
    }

    int32_t pid;

private:
    std::mutex mutex;
    std::vector<ReturnedValveAction> returned;
};

// The valve device in a block of its own with a Broadcast process, as a core runs it: made under the
// block's init signal with the given blocks (the robot module's four by default), started, INIT phase 1
// run. Timers are the test's unless programTimers: a detection's time-out then comes when the test expires
// it. The trace scope of the valves is switched on. Made and used on the test's thread.
class ValveCell
{
public:
    explicit ValveCell(uint32_t devices = 4, const std::vector<ValveBlockConfig>& blocks = RobotValveBlocks(),
                       bool programTimers = false)
        : timers(programTimers ? nullptr : std::make_unique<ManualTimers>())
    {
        block.Run([&] {
            TraceServer::ExecuteCommand("set SolenoidValveDeviceNotAborting stream");
            TraceServer::ExecuteCommand("set SolenoidValveDeviceNotAborting level 1");
            broadcast = std::make_unique<Broadcast>();
            broadcast->Start();
            init = new InitSignal(block.block, 0);
            AppProcess::SetInitSignal(init);
            device = std::make_unique<SolenoidValveDeviceNotAborting>(devices);
            AppProcess::SetInitSignal(nullptr);
            for (const ValveBlockConfig& config : blocks)
                device->setValve(config.device, MakeValveBlock(config));
        });
    }
    ~ValveCell()
    {
        requester.reset();
        block.Run([&] {
            device.reset();
            broadcast.reset();
        });
        if (init != nullptr)
            init->free();
    }
    ValveCell(const ValveCell&) = delete;
    ValveCell& operator=(const ValveCell&) = delete;

    // Starts the device and runs INIT phase 1.
    void Start()
    {
        block.Run([&] {
            device->start();
            runInitPhase(1, init);
        });
        requester = std::make_unique<ValveRequester>(block.block);
    }

    // Hands the action to the requester, which executes it in the block.
    void Execute(int32_t valveDevice, int32_t job, uint8_t valve)
    {
        OSUtil::Send(new SolenoidValveActionNotAborting(valveDevice, job, valve), requester->pid);
    }
    // Waits until count actions have come back (bounded) and answers the last.
    ReturnedValveAction WaitReturned(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] { return requester->Returned().size() >= count; })) << count << " valve actions back";
        const std::vector<ReturnedValveAction> returned = requester->Returned();
        return returned.empty() ? ReturnedValveAction{-1, -1, -1, -1} : returned.back();
    }
    // Waits until the device has set count timers (bounded).
    bool WaitTimers(size_t count)
    {
        return WaitUntil([&] { return timers->Timers().size() >= count; }, std::to_string(count) + " timers");
    }
    // Expires the timer set last, as the device's timer client does, with the given cookie.
    void Expire(uint32_t cookie)
    {
        const ManualTimers::Timer timer = timers->Timers().back();
        block.Run([&] {
            OSUtil::Send(new TimeOverSignal(cookie, timer.handle, timer.timeMs, 1), device->getProcessPid());
        });
    }
    // Runs one clear-error job on the device and waits for it: everything sent before has been handled.
    void Settle(int32_t valveDevice = 0)
    {
        const size_t before = requester->Returned().size();
        Execute(valveDevice, SolenoidValveActionNotAborting::JOB_CLEAR_ERROR, 0);
        WaitReturned(before + 1);
    }

    uint32_t Reg(uint32_t address) { return fpga.GetRegister32(address); }
    void SetReg(uint32_t address, uint32_t value) { fpga.SetRegister32(address, value); }
    // The lines of the valves' scope written since the last call, once a marker written after them has come.
    std::vector<std::string> ValveLines()
    {
        std::vector<std::string> lines = LinesUntilMarker(block, "valve lines end");
        std::erase_if(lines, [](const std::string& line) { return !line.starts_with("SolenoidValve"); });
        return lines;
    }

    TraceServerFixture server;
    TraceTestBlock block{"ValveCell"};
    std::unique_ptr<ManualTimers> timers;
    ValveFpga fpga;
    std::unique_ptr<Broadcast> broadcast;
    InitSignal* init = nullptr;
    std::unique_ptr<SolenoidValveDeviceNotAborting> device;
    std::unique_ptr<ValveRequester> requester;
};
