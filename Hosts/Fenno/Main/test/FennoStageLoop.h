#pragma once

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "EventSignal.h"
#include "FennoDefinitions.h"
#include "FennoPeltier.h"
#include "OwnedProcess.h"
#include "FennoPowerLimitSig.h"
#include "FennoSetpointSig.h"
#include "FennoSimulator.h"
#include "FennoTempSig.h"
#include "ManualTimers.h"
#include "ParElem.h"
#include "PanicRecorder.h"
#include "SlaveCoreTestSupport.h"
#include "SlidingLineFit.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The two Peltier stages in a block with an event controller, closed over the simulated boards on the
// time seam: a process of the test plays the CAN-slave proxy and the bus: it hands the stages' messages to a
// FennoSimulator, which the stages read their converter channels from, and the signals back to their
// senders as the bus does; the test gives every 100 ms tick
// (the left stage's timer, which it hands on to the right stage, then the boards' tick) and, every ten
// ticks, the zones' temperatures and drifts as the measurement would. A stand-in keeps what the stages
// send to "FennoPower". Only the stages' wait processes run on the real clock. Used on the test's thread.
class FennoStageLoop
{
public:
    struct Message
    {
        uint8_t group;
        uint8_t command;
        std::vector<uint8_t> data;
    };

    // The boards: the stages' messages go to the simulator, a TimeOverSignal is one tick of it.
    class Boards : public RunnableObject
    {
    public:
        Boards() : pid(OSUtil::CreateProcess(this, "FennoStageLoopBoards", 8000, 20, 0, 0)) { OSUtil::StartProcess(pid); }
        ~Boards() override { (void)OSUtil::KillProcess(pid); }
        void sigHandler(SigBase* signal) override
        {
            SignalHandle<> held(signal);
            std::lock_guard<std::mutex> guard(lock);
            if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
            {
                uint8_t data[253] = {};
                const uint8_t length = message->copyData(data, sizeof data);
                simulator.handleMessage(message->getGroup(), message->getCommand(), data, length);
                if (recording)
                    messages.push_back({message->getGroup(), message->getCommand(), {data, data + length}});
                // As the bus's network management does once the bytes are on their way.
                if (message->ReturnToClient())
                    (void)held.release();
            }
            else if (signalCast<TimeOverSignal>(signal) != nullptr)
                simulator.tick();
            else if (signalCast<OtherSig>(signal) != nullptr)
            {
                ++markers;
                marked.notify_one();
            }
        }
        uint16_t channel(uint8_t number)
        {
            std::lock_guard<std::mutex> guard(lock);
            return simulator.adcChannel(number);
        }
        double zone(int number)
        {
            std::lock_guard<std::mutex> guard(lock);
            return simulator.zoneTemperature(number);
        }
        std::vector<Message> take()
        {
            std::lock_guard<std::mutex> guard(lock);
            return std::move(messages);
        }
        // Returns once everything sent before has been handled.
        void sync()
        {
            std::unique_lock<std::mutex> guard(lock);
            const int before = markers;
            OSUtil::Send(new OtherSig(), pid);
            EXPECT_TRUE(marked.wait_for(guard, std::chrono::seconds(20), [&] { return markers > before; }));
        }

        const int32_t pid;
        // Whether the messages are kept for take (set before the stages send).
        bool recording = true;

    private:
        std::mutex lock;
        std::condition_variable marked;
        FennoSimulator simulator;
        std::vector<Message> messages;
        int markers = 0;
    };

    // Takes the stages' answers to the test's commands; the test waits for each without polling.
    class Answers : public RunnableObject
    {
    public:
        Answers() : pid(OSUtil::CreateProcess(this, "FennoStageLoopAnswers", 8000, 20, 0, 0)) { OSUtil::StartProcess(pid); }
        ~Answers() override { (void)OSUtil::KillProcess(pid); }
        void sigHandler(SigBase* signal) override
        {
            {
                std::lock_guard<std::mutex> guard(lock);
                kept.emplace_back(signal);
            }
            arrived.notify_one();
        }
        // The next answer; null when none came within 20 s.
        SignalHandle<TotabSignal> take()
        {
            std::unique_lock<std::mutex> guard(lock);
            if (!arrived.wait_for(guard, std::chrono::seconds(20), [&] { return !kept.empty(); }))
            {
                ADD_FAILURE() << "no answer of a stage";
                return {};
            }
            SignalHandle<> first = std::move(kept.front());
            kept.pop_front();
            return SignalHandle<TotabSignal>(signalCast<TotabSignal>(first.release()));
        }

        const int32_t pid;

    private:
        std::mutex lock;
        std::condition_variable arrived;
        std::deque<SignalHandle<>> kept;
    };

    FennoStageLoop()
        : block("FennoStageLoop", [this](InitSignal& init) {
              // The stages' wait processes take their thread's set-up from the core's configuration, and
              // tick (in real time) once the core's interrupts are open, as after its INIT phase 4.
              core = std::make_unique<CoreConfiguration>("FennoStageLoopCore");
              core->SetInterruptsOpen(true);
              FennoDefinitions::setModel(false);
              init.setPid("CanSlaveProxy", boards.pid);
              init.setPid("FennoPower", power.pid);
              for (int side = 0; side < 2; ++side)
              {
                  stages[side] = std::make_unique<FennoPeltier>(
                      side == 0 ? FennoPeltier::Side::LEFT : FennoPeltier::Side::RIGHT,
                      [this](uint8_t channel) { return channels ? channels(channel) : boards.channel(channel); });
                  stages[side]->Start();
              }
          })
    {
        block.runPhases(6);
        (void)block.takeTriggers();
    }
    ~FennoStageLoop()
    {
        block.run([this] {
            // Each stage's thread ends before its object goes: a signal it still handled would meet a
            // half-destroyed process.
            for (auto& stage : stages)
                killAndDelete(stage);
            FennoDefinitions::clearModel();
            core.reset();
        });
    }
    FennoStageLoop(const FennoStageLoop&) = delete;
    FennoStageLoop& operator=(const FennoStageLoop&) = delete;

    int32_t pid(int side) const { return stages[side]->GetPid(); }
    // The command to the stage, answered to the test; null without an answer.
    SignalHandle<TotabSignal> ask(int side, TotabSignal* command)
    {
        OSUtil::SendAs(command, pid(side), answers.pid);
        return answers.take();
    }
    // Returns once the stage has handled everything sent to it before.
    void sync(int side) { (void)ask(side, new TotabSignal(17000)); }
    void send(int side, SigBase* signal)
    {
        OSUtil::Send(signal, pid(side));
        sync(side);
    }
    void both(const std::function<SigBase*()>& make)
    {
        for (int side = 0; side < 2; ++side)
            send(side, make());
    }
    // Both stages controlled to the setpoints with the given power limit.
    void switchOn(double left, double right, double limit = 54)
    {
        both([&] { return new FennoPowerLimitSig(limit, false); });
        both([&] { return new FennoSetpointSig(left, right, false, false, false); });
        send(0, new EventSignal('x', 131, 0, 0, false));
        send(1, new EventSignal('x', 133, 0, 0, false));
    }
    // One tick of 100 ms; every tenth also a temperature sample.
    void tick()
    {
        OSUtil::Send(new TimeOverSignal(0, nullptr, FennoPeltier::TICK_MS, 0), pid(0));
        sync(0);
        sync(1);
        OSUtil::Send(new TimeOverSignal(0, nullptr, FennoPeltier::TICK_MS, 0), boards.pid);
        // The next tick's stages read the converter channels the boards' tick has left.
        boards.sync();
        if (++ticks % 10 == 0)
            sample();
    }
    // Whole seconds of ticks until both zones are ready (triggers 562 and 569), at most bound; the
    // triggers handled on the way are added to handled.
    int64_t untilBothReady(int64_t bound, std::vector<int32_t>& handled)
    {
        auto has = [&](int32_t trigger) { return std::find(handled.begin(), handled.end(), trigger) != handled.end(); };
        int64_t seconds = 0;
        for (; !(has(562) && has(569)) && seconds < bound; ++seconds)
        {
            for (int i = 0; i < 10; ++i)
                tick();
            for (const int32_t trigger : block.takeTriggers())
                handled.push_back(trigger);
        }
        return seconds;
    }
    // A command of the stage with one argument, answered to the test.
    SignalHandle<TotabSignal> ask(int side, int32_t token, std::unique_ptr<ParElem> argument)
    {
        auto* command = new TotabSignal(token);
        command->setArgList(std::move(argument));
        return ask(side, command);
    }
    // The measurement once a second: the zones' temperatures with the heat sinks at heatsink, and each
    // zone's drift (K/min) over the last ten samples.
    void sample()
    {
        std::array<double, 2> temperature = {};
        std::array<double, 2> drift = {};
        for (int side = 0; side < 2; ++side)
        {
            temperature[side] = boards.zone(side);
            fits[side].add(temperature[side]);
            double slope = 0;
            double intercept = 0;
            drift[side] = fits[side].fit(slope, intercept) ? slope * 60 : 0;
        }
        both([&] {
            auto* values = new FennoTempSig();
            values->ambient = 25;
            values->left = temperature[0];
            values->right = temperature[1];
            values->leftHeatsink = values->rightHeatsink = heatsink;
            values->leftDrift = drift[0];
            values->rightDrift = drift[1];
            return values;
        });
    }

    PanicRecorder panics;
    ManualTimers timers;
    Boards boards;
    KeepingProcess power{"FennoStageLoopPower"};
    // Where the stages' completion syncs go when the test resolves them here.
    KeepingProcess commands{"FennoStageLoopCommands"};
    Answers answers;
    double heatsink = 25;
    // The converter's channels in place of the boards' (set before the stages read them).
    std::function<uint16_t(uint8_t)> channels;
    int64_t ticks = 0;
    std::array<SlidingLineFit, 2> fits{SlidingLineFit(10), SlidingLineFit(10)};
    std::unique_ptr<CoreConfiguration> core;
    std::array<std::unique_ptr<FennoPeltier>, 2> stages;
    ControllerBlock block;
};
