#pragma once

#include "AppProcess.h"
#include "HardwareTestSupport.h"
#include "InitSignal.h"
#include "NVRAMBlockSetUp.h"
#include "NVRAMHandler.h"
#include "NVRAMHandlerProcess.h"

#include <functional>
#include <memory>
#include <string>

// A core of one type with its non-volatile memory handler and the version information of a main
// firmware (revision as given), carried through the phases of its start and stop by the test. Made
// and dropped on the test's thread.
class NVRAMTestCore
{
public:
    // Whether the handler takes the first start of the memories as cold from the cores made before it
    // (as the module cores of one program do), or decides anew as a start of the program does.
    enum class FirstStart
    {
        AS_BEFORE,
        DECIDED_ANEW
    };

    NVRAMTestCore(const std::string& name, int32_t type, const std::string& revision = "01.00",
                  FirstStart firstStart = FirstStart::AS_BEFORE)
        : core(name, type)
    {
        if (firstStart == FirstStart::DECIDED_ANEW)
            NVRAMHandlerProcess::resetFirstStartResult();
        core.Run([&] { setUp = std::make_unique<NVRAMBlockSetUp>(core.block, revision); });
    }
    ~NVRAMTestCore()
    {
        core.Run([&] { setUp.reset(); });
    }
    NVRAMTestCore(const NVRAMTestCore&) = delete;
    NVRAMTestCore& operator=(const NVRAMTestCore&) = delete;

    // Enters name in the core's init signal, for the processes that look for it at their start.
    void SetPid(const std::string& name, int32_t pid)
    {
        core.Run([&] { setUp->Signal()->setPid(name, pid); });
    }
    // A further process of the core, made with the core's init signal (so that the phases reach it and
    // its name is found) and started. The caller drops it before the core.
    template <class Process>
    std::unique_ptr<Process> Make(const std::function<Process*()>& make)
    {
        std::unique_ptr<Process> made;
        core.Run([&] {
            AppProcess::SetInitSignal(setUp->Signal());
            made.reset(make());
            AppProcess::SetInitSignal(nullptr);
            made->Start();
        });
        return made;
    }
    // The INIT phases from to to.
    void Init(int32_t from, int32_t to)
    {
        core.Run([&] { setUp->Init(from, to); });
    }
    void DeInit(int32_t from, int32_t to)
    {
        core.Run([&] { setUp->DeInit(from, to); });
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
    std::unique_ptr<NVRAMBlockSetUp> setUp;
};
