#pragma once

#include "IndicatorRecorder.h"
#include "AppProcess.h"
#include "CanSlaveAdministratorMaker.h"
#include "CoreManagementInitSignals.h"
#include "CoreManager.h"
#include "DiagRecorder.h"
#include "DiagRecorderMaker.h"
#include "FunctionProcess.h"
#include "HostPostIndicator.h"
#include "IdTextReceiver.h"
#include "InstructionSignal.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ServiceSlot.h"
#include "TraceTestSupport.h"
#include "VeltoMain.h"
#include "VeltoMainMaker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

// A bus main that only records how the static core drives it.
class FakeVeltoMain : public VeltoMain
{
public:
    static constexpr int32_t ROUTER_PID = 4711;

    FakeVeltoMain() { last = this; }
    ~FakeVeltoMain() override { last = nullptr; }
    bool Init() override
    {
        initialised = true;
        return true;
    }
    int32_t GetRouterPid() const override { return ROUTER_PID; }
    void SetSlaveAdminPid(int32_t pid) override { slaveAdminPid = pid; }
    void SetPowerPid(int32_t pid) override { powerPid = pid; }

    bool initialised = false;
    int32_t slaveAdminPid = -1;
    int32_t powerPid = -1;
    static inline FakeVeltoMain* last = nullptr;
};

// A process that only passes the phases on, under the name the test gives.
class PhaseOnlyProcess : public AppProcess
{
public:
    explicit PhaseOnlyProcess(const char* name) : AppProcess(name, 20, 8000, 0) {}
    void sigHandler(SigBase* signal) override { handleSystemSignal(signal); }
};

// A diagnostic buffer that keeps its entries; the buffers made last are found by name.
class FakeDiagBuffer : public DiagRecorder
{
public:
    explicit FakeDiagBuffer(const std::string& description) : description(description) {}
    void enter(const std::string& entry) override
    {
        std::lock_guard<std::mutex> guard(lock);
        entries.push_back(entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> guard(lock);
        return entries;
    }

    const std::string description;

private:
    std::mutex lock;
    std::vector<std::string> entries;
};

// Installs the static core's services for the bus main, the CAN-slave administration, diagnostic
// buffers and the id text; the slots get back what they held at the end.
class StaticCoreTestHooks final : public DiagRecorderMaker, public IdTextReceiver
{
public:
    std::unique_ptr<DiagRecorder> create(const std::string& name, const std::string& header, int storage, int size1,
                                         int size2, int size3) override
    {
        auto buffer = std::make_unique<FakeDiagBuffer>(name + " " + header + " " + std::to_string(storage) + " " +
                                                       std::to_string(size1) + " " + std::to_string(size2) + " " +
                                                       std::to_string(size3));
        std::lock_guard<std::mutex> guard(lock());
        buffers().push_back(buffer.get());
        return buffer;
    }
    void receiveIdText(const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(lock());
        idTexts().push_back(text);
    }

    // The buffer of that name made last; null when none lives.
    static FakeDiagBuffer* Buffer(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(lock());
        for (auto each = buffers().rbegin(); each != buffers().rend(); ++each)
            if ((*each)->description.rfind(name + " ", 0) == 0)
                return *each;
        return nullptr;
    }
    static std::vector<std::string> Descriptions()
    {
        std::lock_guard<std::mutex> guard(lock());
        std::vector<std::string> descriptions;
        for (FakeDiagBuffer* each : buffers())
            descriptions.push_back(each->description);
        return descriptions;
    }
    static std::vector<std::string> IdTexts()
    {
        std::lock_guard<std::mutex> guard(lock());
        return idTexts();
    }

private:
    class BusMaker final : public VeltoMainMaker
    {
    public:
        std::unique_ptr<VeltoMain> create() override { return std::make_unique<FakeVeltoMain>(); }
    };
    class AdministrationMaker final : public CanSlaveAdministratorMaker
    {
    public:
        AppProcess* create() override { return new PhaseOnlyProcess("CanSlaveAdmin"); }
    };

    BusMaker bus;
    AdministrationMaker administration;
    const ServiceSlot<VeltoMainMaker>::ScopedInstall busInstall{&bus};
    const ServiceSlot<CanSlaveAdministratorMaker>::ScopedInstall administrationInstall{&administration};
    const ServiceSlot<DiagRecorderMaker>::ScopedInstall diagnosisInstall{this};
    const ServiceSlot<IdTextReceiver>::ScopedInstall hostInstall{this};

    static std::mutex& lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<FakeDiagBuffer*>& buffers()
    {
        static std::vector<FakeDiagBuffer*> list;
        return list;
    }
    static std::vector<std::string>& idTexts()
    {
        static std::vector<std::string> list;
        return list;
    }
};

// Runs body in a new process of block and waits until it has returned.
inline void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("StaticTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
}

// Sends a phase request of class T to the manager from a process of the caller's block and waits for
// the answer; answers whether it came back, with its directory in directory.
template <class T>
bool RequestPhase(CoreManager& manager, uint32_t phase, CoreManagementInitBaseSignal::Directory* directory = nullptr)
{
    bool answered = false;
    RunInBlock(0, [&] {
        auto* request = new T;
        request->setPhase(phase);
        OSUtil::Send(request, manager.getPid());
        const int filter[] = {1, static_cast<int>(T::classId())};
        SigBase* answer = OSUtil::Receive(filter, 20000);
        answered = answer == request;
        if (answered && directory != nullptr)
            *directory = request->getDirectory();
        if (answer != nullptr)
            answer->free();
    });
    return answered;
}

// The lines of a host file, each without its line feed.
inline std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
