#pragma once

#include "AppProcess.h"
#include "DeInitSignal.h"
#include "HardwareTestSupport.h"
#include "InitSignal.h"
#include "NVRAMHandler.h"
#include "NVRAMHandlerProcess.h"
#include "VersionInfo.h"

#include <functional>
#include <memory>
#include <string>

// A core of one type with its non-volatile memory handler and the version information of a main
// firmware (revision as given), carried through the phases of its start and stop by the test. Made
// and dropped on the test's thread.
class NVRAMTestCore
{
public:
    NVRAMTestCore(const std::string& name, int32_t type, const std::string& revision = "01.00")
        : core(name, type)
    {
        core.Run([&] {
            VersionInfo::Init(VersionInfo::CORE_MAIN);
            VersionInfo::SetRevision(revision);
            VersionInfo::SetBuildNo("0042");
            initSignal = new InitSignal(core.block, 0);
            AppProcess::SetInitSignal(initSignal);
            NVRAMHandler::create();
            AppProcess::SetInitSignal(nullptr);
        });
    }
    ~NVRAMTestCore()
    {
        core.Run([&] {
            if (NVRAMHandler::exists())
                NVRAMHandler::destroy();
            initSignal->free();
            VersionInfo::Deinit();
        });
    }
    NVRAMTestCore(const NVRAMTestCore&) = delete;
    NVRAMTestCore& operator=(const NVRAMTestCore&) = delete;

    // Enters name in the core's init signal, for the processes that look for it at their start.
    void SetPid(const std::string& name, int32_t pid)
    {
        core.Run([&] { initSignal->setPid(name, pid); });
    }
    // A further process of the core, made with the core's init signal (so that the phases reach it and
    // its name is found) and started. The caller drops it before the core.
    template <class Process>
    std::unique_ptr<Process> Make(const std::function<Process*()>& make)
    {
        std::unique_ptr<Process> made;
        core.Run([&] {
            AppProcess::SetInitSignal(initSignal);
            made.reset(make());
            AppProcess::SetInitSignal(nullptr);
            made->Start();
        });
        return made;
    }
    // The INIT phases from to to.
    void Init(int32_t from, int32_t to)
    {
        core.Run([&] {
            for (int32_t phase = from; phase <= to; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void DeInit(int32_t from, int32_t to)
    {
        core.Run([&] {
            auto* signal = new DeInitSignal(core.block, 0);
            signal->copyPids(initSignal);
            for (int32_t phase = from; phase <= to; ++phase)
                runDeInitPhase(phase, signal);
            signal->free();
        });
    }
    NVRAMHandler& Handler()
    {
        NVRAMHandler* handler = nullptr;
        core.Run([&] { handler = NVRAMHandler::instanceForCore(); });
        return *handler;
    }
    int32_t Allocate(const std::string& name, uint32_t size, const void* defaults, int32_t storageClass)
    {
        int32_t handle = -1;
        core.Run([&] { handle = NVRAMHandler::instanceForCore()->allocate(name, size, defaults, storageClass); });
        return handle;
    }
    template <class Bytes>
    Bytes Read(int32_t handle)
    {
        Bytes bytes{};
        core.Run([&] { (void)NVRAMHandler::instanceForCore()->read(handle, bytes.data(), bytes.size()); });
        return bytes;
    }
    template <class Bytes>
    bool Write(int32_t handle, const Bytes& bytes)
    {
        bool written = false;
        core.Run([&] { written = NVRAMHandler::instanceForCore()->write(handle, bytes.data(), bytes.size()); });
        return written;
    }
    void Run(const std::function<void()>& body) const { core.Run(body); }

    TestCore core;

private:
    InitSignal* initSignal = nullptr;
};
