// Definitions by the direct route: a process of the factory's block sends the definition of a one-grid
// plate (the same name each time, replaced) to the object-definition factory and waits for it to come
// back with its reply; with no subscriber, and with 100 subscriptions of another process to the defined
// name, each of which every definition changes and so notifies. Definitions per second.
#include "CoreConfiguration.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "ODF_BuiltInPlates.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_TypeRegistration.h"
#include "ODF_Signal_UpdateSubscription.h"
#include "ODFObject_SBSPlate.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "ObjectDefinitionFactory.h"
#include "RunnableObject.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace
{
void runInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("ODFBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

// A process that sends the subscriptions handed to it on to the factory and frees what comes back,
// counting the answers and the updates. Its handler runs on its own thread.
class CountingSubscriber : public RunnableObject
{
public:
    explicit CountingSubscriber(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "ODFBenchSubscriber", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~CountingSubscriber() override { (void)OSUtil::KillProcess(pid); }
    void sigHandler(SigBase* signal) override
    {
        if (auto* request = signalCast<ODF_Signal_UpdateSubscription>(signal); request != nullptr && request->getParam() == 0)
        {
            request->setParam(1);
            ObjectDefinitionFactory::SendToHostingDevice(request);
            return;
        }
        ++(signalCast<ODF_Signal_UpdateSubscription>(signal) != nullptr ? answers : updates);
        signal->free();
    }

    int32_t pid;
    std::atomic<int> answers{0};
    std::atomic<int> updates{0};
};

// A block with its core, a factory (hosting) with the plate type, after INIT phase 1.
struct FactoryBlock
{
    FactoryBlock() : block(OSUtil::CreateBlock("ODFBench", 0, "", true))
    {
        runInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("ODFBenchCore");
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            factory = std::make_unique<ObjectDefinitionFactory>(false);
            AppProcess::SetInitSignal(nullptr);
            factory->Start();
            ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_TypeRegistration(&ODFObject_SBSPlate::typeDescriptor));
            runInitPhase(1, init);
        });
    }
    ~FactoryBlock()
    {
        runInBlock(block, [&] {
            factory.reset();
            core.reset();
        });
        init->free();
        OSUtil::KillBlock(block);
    }

    int32_t block;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<ObjectDefinitionFactory> factory;
};

void DirectDefinition(benchmark::State& state)
{
    FactoryBlock factory;
    const auto subscriptions = static_cast<int>(state.range(0));
    CountingSubscriber subscriber(factory.block);
    for (int cookie = 0; cookie < subscriptions; ++cookie)
    {
        ODF_Signal_UpdateSubscription::Request request;
        request.query = ODF_ObjectIdentity("", "Bench");
        request.cookie = cookie;
        OSUtil::Send(new ODF_Signal_UpdateSubscription(request), subscriber.pid);
    }
    if (!WaitUntil([&] { return subscriber.answers == subscriptions; }))
        state.SkipWithError("the subscriptions were not answered");
    const char* plate = ODF_BuiltInPlates().front().definition;
    runInBlock(factory.block, [&] {
        for (auto _ : state)
        {
            auto* definition = new ODF_Signal_ObjectDefinition("user", "Bench", "sbsplate", plate, true);
            definition->setOverwrite(true);
            ObjectDefinitionFactory::SendToHostingDevice(definition);
            SignalHandle<ODF_Signal_ObjectDefinition> back = ReceiveSignal<ODF_Signal_ObjectDefinition>(WAIT_UNTIL_BOUND_MS);
            if (back == nullptr || back->getResult() != 0)
            {
                state.SkipWithError("a definition failed");
                break;
            }
        }
    });
    state.SetItemsProcessed(state.iterations());
    state.counters["updates"] = subscriber.updates.load();
}
BENCHMARK(DirectDefinition)->ArgName("subscribers")->Arg(0)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
