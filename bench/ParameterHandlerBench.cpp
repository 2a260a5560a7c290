// The parameter handler under load, in a block of its own with a Parser and one owner that answers at
// once: the round trip of a host set command through Parser, handler and owner (p50 and p99 of 10,000
// sets), the rate of queries the handler answers, and the start with 1,000 parameters from INIT phase 2
// to the end of the first distribution (trigger 50).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "EventController.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

namespace
{
constexpr int32_t FIRST_TOKEN = 30000;
constexpr int32_t TRIGGER_FIRST_DISTRIBUTION_DONE = 50;
constexpr int32_t EVENT_DISTRIBUTE_ALL = 1;

// The descriptions of n HOME parameters "~BENCHi <inout:int>" with the factory default "~BENCHi 0".
class Descriptions
{
public:
    explicit Descriptions(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "~BENCH" + std::to_string(i);
            texts.push_back(std::make_unique<Texts>(Texts{name + " <inout:int>", name + "? <out:int>", name + " 0", {}}));
            Texts& each = *texts.back();
            each.defaults[0] = each.fd.c_str();
            const int32_t token = FIRST_TOKEN + 2 * i;
            descriptions.push_back(ParameterDescription{
                ParameterDescription::KIND_BASIC, ParameterDescription::CATEGORY_HOME, 1, 0, 2,
                {{1, each.set.c_str(), 0x400, token}, {2, each.query.c_str(), 0x1, token + 1}, {}, {}}, 2,
                each.defaults});
        }
    }
    const std::vector<ParameterDescription>& all() const { return descriptions; }

private:
    struct Texts
    {
        std::string set;
        std::string query;
        std::string fd;
        const char* defaults[1];
    };
    std::vector<std::unique_ptr<Texts>> texts;
    std::vector<ParameterDescription> descriptions;
};

// The owner: registers the parameters in INIT phase 1 and accepts every value at once.
class BenchOwner : public AppProcess
{
public:
    explicit BenchOwner(const Descriptions& descriptions) : AppProcess("BenchOwner", 20, 8000, 0), descriptions(descriptions)
    {
    }
    ~BenchOwner() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void DefaultInitHandler(InitSignal* signal) override
    {
        if (signal->getPhase() == 1)
            for (const ParameterDescription& description : descriptions.all())
                ParameterHandler::registerParameter(&description, "BenchOwner", nullptr, false, -1);
        AppProcess::DefaultInitHandler(signal);
    }
    void sigHandler(SigBase* signal) override
    {
        if (auto* value = signalCast<TotabSignal>(signal))
        {
            value->setReplyCode(0);
            value->setAck(1);
            value->ReturnToSender();
        }
        else
            handleSystemSignal(signal);
    }

private:
    const Descriptions& descriptions;
};

// A block with Parser, handler, owner and event controller; started up to INIT phase 6 and through the
// first distribution, which the event controller's rule would start.
class HandlerBlock
{
public:
    explicit HandlerBlock(int count)
        : descriptions(count), block("ParameterBench", [&](InitSignal&) {
              core = std::make_unique<CoreConfiguration>("ParameterBenchCore");
              parser = std::make_unique<Parser>();
              handler = std::make_unique<ParameterHandler>();
              owner = std::make_unique<BenchOwner>(descriptions);
              parser->Start();
              handler->Start();
              owner->Start();
          })
    {
        block.runPhases(1);
    }
    ~HandlerBlock()
    {
        block.run([&] {
            owner.reset();
            handler.reset();
            parser.reset();
            core.reset();
        });
    }
    // INIT phases 2 to 6 and the first distribution; the seconds they took.
    double Start()
    {
        const auto begin = std::chrono::steady_clock::now();
        block.runPhases(6, 2);
        block.run([&] { OSUtil::Send(new EventSignal(120, EVENT_DISTRIBUTE_ALL, 0, 0, false), handler->GetPid()); });
        (void)WaitUntil([&] {
            const std::vector<int32_t> triggers = block.controller().getTriggers();
            return std::find(triggers.begin(), triggers.end(), TRIGGER_FIRST_DISTRIBUTION_DONE) != triggers.end();
        });
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    // Runs body in the block; ask sends a line as a host and waits for its answer.
    void Run(const std::function<void(const std::function<bool(const std::string&)>& ask)>& body)
    {
        block.run([&] {
            body([](const std::string& line) {
                auto* instruction = new InstructionSignal(line);
                OSUtil::Send(instruction, Parser::getPid());
                SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
                return answer != nullptr && answer->isAccepted() != 0;
            });
        });
    }

private:
    Descriptions descriptions;
    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ParameterHandler> handler;
    std::unique_ptr<BenchOwner> owner;
    ControllerBlock block;
};

void SetRoundTrip(benchmark::State& state)
{
    HandlerBlock handler(1);
    (void)handler.Start();
    std::vector<double> micros;
    bool accepted = true;
    for (auto _ : state)
    {
        micros.clear();
        handler.Run([&](const auto& ask) {
            for (int i = 0; i < 10000; ++i)
            {
                const auto begin = std::chrono::steady_clock::now();
                accepted = ask("~BENCH0 " + std::to_string(i)) && accepted;
                micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
            }
        });
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["all_accepted"] = accepted ? 1 : 0;
}
BENCHMARK(SetRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

// Queries kept in flight 64 at a time, as several controllers ask: answered queries per second.
void QueryRate(benchmark::State& state)
{
    constexpr int QUERIES = 20000;
    constexpr int IN_FLIGHT = 64;
    HandlerBlock handler(1);
    (void)handler.Start();
    double perSecond = 0;
    for (auto _ : state)
        handler.Run([&](const auto&) {
            const auto begin = std::chrono::steady_clock::now();
            int sent = 0;
            int answered = 0;
            for (; sent < IN_FLIGHT; ++sent)
                OSUtil::Send(new InstructionSignal("~BENCH0?"), Parser::getPid());
            while (answered < QUERIES)
            {
                SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
                if (answer == nullptr)
                    break;
                answered += answer->isAccepted() != 0 ? 1 : 0;
                if (sent < QUERIES)
                {
                    OSUtil::Send(new InstructionSignal("~BENCH0?"), Parser::getPid());
                    ++sent;
                }
            }
            perSecond = answered / std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        });
    state.counters["queries_per_s"] = perSecond;
}
BENCHMARK(QueryRate)->Iterations(3)->Unit(benchmark::kMillisecond);

void StartWith1000Parameters(benchmark::State& state)
{
    double seconds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto handler = std::make_unique<HandlerBlock>(1000);
        state.ResumeTiming();
        seconds = handler->Start();
        state.PauseTiming();
        handler.reset();
        state.ResumeTiming();
    }
    state.counters["phase2_to_trigger50_ms"] = seconds * 1000;
}
BENCHMARK(StartWith1000Parameters)->Iterations(3)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
