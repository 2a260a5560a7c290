#pragma once

#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "RunnableObject.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "TraceTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A process that keeps every signal it receives until the test takes it. Its handler runs on its own
// process's thread; the test's thread takes.
class KeepingProcess : public RunnableObject
{
public:
    explicit KeepingProcess(const char* name, int32_t block = 0)
        : pid(OSUtil::CreateProcess(this, name, 8000, 20, block, 0))
    {
        OSUtil::StartProcess(pid);
    }
    ~KeepingProcess() override { (void)OSUtil::KillProcess(pid); }  // another process, no time limit: never false

    void sigHandler(SigBase* signal) override
    {
        // The test's marker (an OtherSig): everything sent before it has been kept.
        if (signalCast<OtherSig>(signal) != nullptr)
        {
            signal->free();
            ++markers;
            return;
        }
        std::lock_guard<std::mutex> guard(lock);
        kept.emplace_back(signal);
    }
    // The first kept signal of class T, taken; null when none came within the wait bound.
    template <class T>
    SignalHandle<T> Take()
    {
        SignalHandle<T> taken;
        WaitUntil([&] { return (taken = TakeNow<T>()) != nullptr; });
        return taken;
    }
    // The first kept signal of class T, taken; null when none is kept.
    template <class T>
    SignalHandle<T> TakeNow()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto each = kept.begin(); each != kept.end(); ++each)
        {
            if (signalCast<T>(each->get()) != nullptr)
            {
                SignalHandle<T> taken(signalCast<T>(each->release()));
                kept.erase(each);
                return taken;
            }
        }
        return SignalHandle<T>();
    }
    // Returns once everything sent to the process before has been kept.
    void Sync()
    {
        const int before = markers;
        OSUtil::Send(new OtherSig(), pid);
        EXPECT_TRUE(WaitUntil([&] { return markers > before; }));
    }
    // How many signals of class T are kept, counting everything that was sent to the process before.
    template <class T>
    size_t Count()
    {
        Sync();
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<size_t>(
            std::count_if(kept.begin(), kept.end(), [](const SignalHandle<>& each) { return signalCast<T>(each.get()); }));
    }

    const int32_t pid;

private:
    std::mutex lock;
    std::vector<SignalHandle<>> kept;
    std::atomic<int> markers{0};
};

// One process of a hosted slave core under test, in the block of a TraceTestBlock: made with the
// block's init signal, started and taken through the INIT phases one by one.
template <class Process>
class ProcessInCore
{
public:
    explicit ProcessInCore(TraceTestBlock& core) : core(core) {}
    ~ProcessInCore() { Stop(); }

    // Makes the process in the core's block; names given are registered in the init signal first.
    void Make(const std::function<Process*()>& make,
              const std::vector<std::pair<std::string, int32_t>>& names = {})
    {
        core.Run([&] {
            init = new InitSignal(core.block, 0);
            for (const auto& [name, pid] : names)
                init->setPid(name.c_str(), pid);
            AppProcess::SetInitSignal(init);
            process.reset(make());
            AppProcess::SetInitSignal(nullptr);
            process->Start();
        });
    }
    void Init(int32_t phase)
    {
        core.Run([&] { runInitPhase(phase, init); });
    }
    void DeInit(int32_t phase)
    {
        core.Run([&] {
            auto* deinit = new DeInitSignal(core.block, phase);
            deinit->copyPids(init);
            runDeInitPhase(phase, deinit);
            deinit->free();
        });
    }
    // Ends and deletes the process.
    void Stop()
    {
        process.reset();
        if (init != nullptr)
            init->free();
        init = nullptr;
    }
    Process* operator->() const { return process.get(); }
    Process* Get() const { return process.get(); }

private:
    TraceTestBlock& core;
    InitSignal* init = nullptr;
    std::unique_ptr<Process> process;
};

// The panics of a hosted slave core's main process, made in a core of its own, that is sent the expiry
// of a timer it never set (cookie 7).
template <class Main>
std::vector<std::string> PanicsOfAnExpiryTheMainDidNotSet(const char* coreName)
{
    PanicRecorder panics;
    TraceTestBlock core{coreName};
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<Main> main;
    core.Run([&] {
        configuration = std::make_unique<CoreConfiguration>(coreName);
        configuration->SetType(6);
        main = std::make_unique<Main>();
        main->Start();
        OSUtil::Send(new TimeOverSignal(7, nullptr, 100, 1), main->GetPid());
    });
    EXPECT_TRUE(WaitUntil([&] { return !panics.Texts().empty(); }));
    core.Run([&] {
        main.reset();
        configuration.reset();
    });
    return panics.Texts();
}
