#pragma once

#include "CanSlaveAppSig.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "EventSignal.h"
#include "FennoDefinitions.h"
#include "FennoPeltier.h"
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

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The two Peltier stages in a block with an event controller, closed over the simulated boards on the
// time seam: a process of the test plays the CAN-slave proxy and hands the stages' messages to a
// FennoSimulator, which the stages read their converter channels from; the test gives every 100 ms tick
// (the left stage's timer, which it hands on to the right stage, then the boards' tick) and, every ten
// ticks, the zones' temperatures and drifts as the measurement would. A stand-in keeps what the stages
// send to "FennoPower". Used on the test's thread.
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
                std::vector<uint8_t> data(message->getDataLength());
                if (!data.empty())
                    (void)message->copyData(data.data(), message->getDataLength());
                simulator.handleMessage(message->getGroup(), message->getCommand(), data.data(), message->getDataLength());
                messages.push_back({message->getGroup(), message->getCommand(), data});
            }
            else if (signalCast<TimeOverSignal>(signal) != nullptr)
                simulator.tick();
            else if (signalCast<OtherSig>(signal) != nullptr)
                ++markers;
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
            int before = 0;
            {
                std::lock_guard<std::mutex> guard(lock);
                before = markers;
            }
            OSUtil::Send(new OtherSig(), pid);
            EXPECT_TRUE(WaitUntil([&] {
                std::lock_guard<std::mutex> guard(lock);
                return markers > before;
            }));
        }

        const int32_t pid;

    private:
        std::mutex lock;
        FennoSimulator simulator;
        std::vector<Message> messages;
        int markers = 0;
    };

    FennoStageLoop()
        : block("FennoStageLoop", [this](InitSignal& init) {
              // The stages' wait processes take their thread's set-up from the core's configuration.
              core = std::make_unique<CoreConfiguration>("FennoStageLoopCore");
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
            for (auto& stage : stages)
                stage.reset();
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
        OSUtil::SendAs(command, pid(side), commands.pid);
        return commands.Take<TotabSignal>();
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
        if (++ticks % 10 == 0)
        {
            boards.sync();
            sample();
        }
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
    KeepingProcess commands{"FennoStageLoopCommands"};
    double heatsink = 25;
    // The converter's channels in place of the boards' (set before the stages read them).
    std::function<uint16_t(uint8_t)> channels;
    int64_t ticks = 0;
    std::array<SlidingLineFit, 2> fits{SlidingLineFit(10), SlidingLineFit(10)};
    std::unique_ptr<CoreConfiguration> core;
    std::array<std::unique_ptr<FennoPeltier>, 2> stages;
    ControllerBlock block;
};
