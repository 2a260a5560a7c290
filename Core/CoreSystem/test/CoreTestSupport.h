#pragma once

#include "AppProcess.h"
#include "CoreBase.h"
#include "CoreFactory.h"
#include "DeInitSignal.h"
#include "DynamicCoreBaseMaker.h"
#include "DynamicCoreMainMaker.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "ServiceSlot.h"
#include "StaticCoreMainMaker.h"
#include "StaticCorePlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What happened to the test cores, in order: core and factory steps, and the phases the cores'
// processes saw.
class CoreLog
{
public:
    static void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(lock());
        entries().push_back(entry);
    }
    static std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(lock());
        std::vector<std::string> taken;
        taken.swap(entries());
        return taken;
    }
    static bool Contains(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(lock());
        for (const std::string& each : entries())
            if (each == entry)
                return true;
        return false;
    }

private:
    static std::mutex& lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& entries()
    {
        static std::vector<std::string> list;
        return list;
    }
};

// The main process of a test core: logs the phases it sees (INIT as "main <phase>", DEINIT as
// "main D<phase>") and, in INIT phase 1, the pid under which it finds the name "StaticProcess".
class TestMainProcess : public AppProcess
{
public:
    TestMainProcess() : AppProcess("TestMain", 20, 8000, 0) {}

    void sigHandler(SigBase* signal) override { handleSystemSignal(signal); }
    void DefaultInitHandler(InitSignal* signal) override
    {
        CoreLog::Add("main " + std::to_string(signal->getPhase()));
        if (signal->getPhase() == 6)
            servingInLastPhase = CoreConfiguration::Current()->IsServing();
        if (signal->getPhase() == 1)
        {
            CoreLog::Add("StaticProcess " + std::to_string(signal->lookupPid("StaticProcess")));
            CoreLog::Add(std::string("TestMain ") + (signal->lookupPid("TestMain") == GetPid() ? "own" : "other"));
        }
        AppProcess::DefaultInitHandler(signal);
    }
    void DefaultDeInitHandler(DeInitSignal* signal) override
    {
        CoreLog::Add("main D" + std::to_string(signal->getPhase()));
        if (signal->getPhase() == 3 && subPhaseAfterDeinit3 != 0)
            signal->insertSubPhase(subPhaseAfterDeinit3);
        AppProcess::DefaultDeInitHandler(signal);
    }

    // A sub-phase that the process inserts after DEINIT phase 3 (0: none).
    static std::atomic<int> subPhaseAfterDeinit3;
    // Whether the core took commands while the process ran INIT phase 6.
    static std::atomic<bool> servingInLastPhase;
};

// A core object that logs its own phase steps and, in each, what its configuration says; it ends
// its processes in DEINIT phase 6.
class TestCore : public CoreBase
{
public:
    TestCore(const std::string& name, const std::string& description) : CoreBase(name)
    {
        ++alive;
        CoreLog::Add("core " + description);
    }
    ~TestCore() override
    {
        --alive;
        CoreLog::Add("~core");
    }
    void init(InitSignal* signal) override
    {
        CoreLog::Add("init " + std::to_string(signal->getPhase()) + " " + CoreConfiguration::Current()->GetName());
    }
    void deinit(DeInitSignal* signal) override
    {
        CoreLog::Add("deinit " + std::to_string(signal->getPhase()) +
                     (CoreConfiguration::Current()->AbortChecksOff() ? " checks off" : " checks on"));
        if (signal->getPhase() == 6)
            killProcesses();
    }
    void onPreInit() override { CoreLog::Add("onPreInit"); }

    static std::atomic<int> alive;
};

// A factory whose core type and pre-init answer the test chooses; createMain makes and starts the
// core's TestMainProcess.
class TestFactory : public CoreFactory
{
public:
    TestFactory() : CoreFactory(coreTypeToMake) { ++alive; }
    ~TestFactory() override
    {
        --alive;
        CoreLog::Add("~factory");
    }
    bool preInit(CoreBase* core) override
    {
        CoreLog::Add("preInit");
        core->getConfiguration().SetAsksAttribute1024(asksAttribute1024);
        return preInitAnswer;
    }
    void createMain(CoreBase* core, InitSignal*) override
    {
        CoreLog::Add("createMain");
        auto* process = new TestMainProcess;
        mainProcess = process;
        core->addProcess(process);
    }
    void postInit(CoreBase*, InitSignal*) override { CoreLog::Add("postInit"); }
    void preDeinit(CoreBase*, DeInitSignal*) override { CoreLog::Add("preDeinit"); }
    void destroyMain(CoreBase*, DeInitSignal*) override { CoreLog::Add("destroyMain"); }

    static CoreFactory* make() { return new TestFactory; }

    static std::atomic<int> coreTypeToMake;
    static std::atomic<bool> preInitAnswer;
    // The configuration flag of device attribute 1024 that preInit sets.
    static std::atomic<bool> asksAttribute1024;
    static std::atomic<int> alive;
};

// Installs makers of TestCores (described by kind, type, model and serial) and a platform that counts
// its references; the slots get back what they held at the end.
class TestCoreHooks
{
public:
    TestCoreHooks()
    {
        CoreLog::Take();
        TestFactory::coreTypeToMake = 4;
        TestFactory::preInitAnswer = false;
        TestFactory::asksAttribute1024 = false;
        TestMainProcess::subPhaseAfterDeinit3 = 0;
    }

    static std::string Describe(const char* kind, const std::string& name, int32_t type, const std::string& model,
                                const char* serial)
    {
        return std::string(kind) + " " + name + " " + std::to_string(type) + " " + model + " " +
               (serial != nullptr ? serial : "(none)");
    }

    static std::atomic<int> platformReferences;

private:
    class StaticMaker final : public StaticCoreMainMaker
    {
    public:
        CoreBase* create(const std::string& name) override { return new TestCore(name, "static " + name); }
    };
    class BaseMaker final : public DynamicCoreBaseMaker
    {
    public:
        CoreBase* create(const std::string& name, int32_t type, const std::string& model, const char* serial) override
        {
            return new TestCore(name, Describe("base", name, type, model, serial));
        }
    };
    class MainMaker final : public DynamicCoreMainMaker
    {
    public:
        CoreBase* create(const std::string& name, int32_t type, const std::string& model, const char* serial) override
        {
            return new TestCore(name, Describe("main", name, type, model, serial));
        }
    };
    class CountingPlatform final : public StaticCorePlatform
    {
    public:
        void start() override { ++platformReferences; }
        void stop() override { --platformReferences; }
    };

    StaticMaker staticMaker;
    BaseMaker baseMaker;
    MainMaker mainMaker;
    CountingPlatform platform;
    const ServiceSlot<StaticCoreMainMaker>::ScopedInstall staticInstall{&staticMaker};
    const ServiceSlot<DynamicCoreBaseMaker>::ScopedInstall baseInstall{&baseMaker};
    const ServiceSlot<DynamicCoreMainMaker>::ScopedInstall mainInstall{&mainMaker};
    const ServiceSlot<StaticCorePlatform>::ScopedInstall platformInstall{&platform};
};

// Runs body in a new process of block (0: the caller's) and waits until it has returned.
inline void RunAsProcess(const std::function<void()>& body, int32_t block = 0)
{
    FunctionProcess process("CoreTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run as a process did not return";
}
