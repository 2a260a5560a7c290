#pragma once

#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "ManualTimers.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "ProcessTestSupport.h"
#include "RFTagHandler.h"
#include "SignalHandle.h"
#include "SystemStm.h"
#include "TagCore.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "ValveTagHandler.h"
#include "ValveTagSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A core block with the tag processes (RF tags included), an event controller, one valve tag handler of
// the index given and a stand-in of its valve process that keeps the valve tag signals it is sent. No
// timer runs: the test expires the handler's start-up timer and ticks the RF tag handler itself. The
// INIT phases have run.
class ValveTagBlock
{
public:
    // fixedData: the handler is given the data of a valve without a tag instead of antenna parameters.
    ValveTagBlock(int32_t index, bool fixedData, const std::vector<uint8_t>& image = ValveTagHandler::defaultTagImage())
        : index(index), fixedData(fixedData), image(image)
    {
        core.runPhases(4);
        tagCore->Finish();
        core.runPhase(5);
        core.runPhase(6);
    }
    ~ValveTagBlock()
    {
        stopTicks = true;
        if (ticker != nullptr)
        {
            EXPECT_TRUE(WaitUntil([&] { return ticker->Finished(); }));
        }
        ticker.reset();
        core.run([&] { EXPECT_TRUE(OSUtil::KillProcess(handler->GetPid(), OSUtil::WAIT_INFINITE)); });
        handler.reset();
        tagCore.reset();
        receiverProcess.reset();
        standIns.clear();
        core.run([&] { configuration.reset(); });
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }

    // Ticks of the RF tag handler every 20 ms, until the block goes.
    void Tick()
    {
        ticker = std::make_unique<FunctionProcess>(
            "ValveTagTicker",
            [this] {
                while (!stopTicks)
                {
                    OSUtil::Send(new TimeOverSignal(0, nullptr, RFTagHandler::TICK_MS, 0),
                                 RFTagHandler::Instance()->GetPid());
                    OSUtil::Delay(20);
                }
            },
            core.id());
    }
    void Send(SigBase* signal)
    {
        core.run([&] { OSUtil::Send(signal, handler->GetPid()); });
    }
    // The handler's start-up timer: the one timer of one repetition.
    ManualTimers::Timer StartUpTimer()
    {
        std::vector<ManualTimers::Timer> once;
        for (const ManualTimers::Timer& timer : timers.Timers())
            if (timer.repetition == 1)
                once.push_back(timer);
        EXPECT_EQ(1u, once.size());
        return once.empty() ? ManualTimers::Timer{} : once.front();
    }
    // The start-up timer ends.
    void Expire()
    {
        const ManualTimers::Timer timer = StartUpTimer();
        Send(new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1));
    }
    // Waits until the valve has been sent count tag signals; they are kept.
    bool WaitForTags(size_t count)
    {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            return tags.size() >= count;
        });
    }
    size_t TagCount()
    {
        std::lock_guard<std::mutex> guard(lock);
        return tags.size();
    }
    ValveTagSignal& TagAt(size_t i)
    {
        std::lock_guard<std::mutex> guard(lock);
        return *tags.at(i);
    }
    // Waits until the handler has handled everything sent to it before, and the valve and the event
    // controller have handled what it sent meanwhile.
    void Settle()
    {
        (void)Command(0, {}, 0);
        const int before = probes.load();
        core.run([&] { OSUtil::Send(new ProbeSig, receiverProcess->pid); });
        EXPECT_TRUE(WaitUntil([&] { return probes.load() > before; }));
        core.settle();
    }
    // The events the block's event target recorded since the last call, once the handler is settled.
    std::vector<std::string> TakeEvents()
    {
        Settle();
        return core.events().Take();
    }

    // Sends the command with integer inputs and outputs (integers, or texts with texts set) and answers the
    // acknowledge flag (-1 without an answer).
    int32_t Command(int32_t token, const std::vector<int32_t>& inputs, int outputs, std::vector<std::string>* results = nullptr,
                    bool texts = false)
    {
        int32_t ack = -1;
        core.run([&] {
            auto* command = new TotabSignal(token);
            std::unique_ptr<ParElem> head;
            ParElem* last = nullptr;
            auto append = [&](ParElem* element) {
                if (last == nullptr)
                    head.reset(element);
                else
                    last->setNext(std::unique_ptr<ParElem>(element));
                last = element;
            };
            for (const int32_t value : inputs)
                append(new ParElemInt(value, ParElem::DIR_INOUT, false, 1, false));
            for (int i = 0; i < outputs; ++i)
            {
                ParElem* element = texts ? static_cast<ParElem*>(new ParElemStr("", ParElem::DIR_OUT, false, 1, false))
                                         : new ParElemInt(0, ParElem::DIR_OUT, false, 1, false);
                element->setGiven(false);
                append(element);
            }
            command->setArgList(std::move(head));
            OSUtil::Send(command, handler->GetPid());
            SignalHandle<TotabSignal> reply = ReceiveSignal<TotabSignal>(5000);
            if (reply == nullptr)
                return;
            ack = reply->getAck();
            for (int i = 0; i < outputs && results != nullptr; ++i)
                results->push_back(texts ? std::string(reply->getStr(static_cast<uint32_t>(i), 0))
                                         : std::to_string(reply->getInt(static_cast<uint32_t>(i), 0)));
        });
        return ack;
    }

    static constexpr const char* RECEIVER = "ValveTagTestValve";
    static constexpr int32_t EVENT_COUNTER = 0x5a20;
    static constexpr int32_t EVENT_ERROR = 0x5a21;
    static constexpr int32_t EVENT_PERMANENT = 0x5a22;
    static constexpr int32_t REPLY_PERMANENT = 0x5a23;

    const int32_t index;
    const bool fixedData;
    std::vector<uint8_t> image;
    ManualTimers timers;
    PanicRecorder panics;
    std::mutex lock;
    std::vector<SignalHandle<ValveTagSignal>> tags;
    RecordingProcess receiver;
    // Stand-ins for the processes the system definition sends internal events to.
    std::vector<std::unique_ptr<RecordingProcess>> sinks;
    std::vector<std::unique_ptr<ScopedProcess>> standIns;
    std::unique_ptr<ScopedProcess> receiverProcess;
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<TagCore> tagCore;
    std::unique_ptr<ValveTagHandler> handler;
    ControllerBlock core{"ValveTagTestCore", [&](InitSignal& init) {
                             configuration = std::make_unique<CoreConfiguration>("ValveTagTestCore");
                             configuration->SetType(6);
                             receiver.onSignal = [this](SigBase* signal) { keep(signal); };
                             receiverProcess = std::make_unique<ScopedProcess>(receiver, RECEIVER, OSUtil::GetCurrentBlock());
                             init.setPid(RECEIVER, receiverProcess->pid);
                             for (const char* name : {"Parser", "QTNProcess", "MoccaMessageHandler", "RunTimer", "MoccaProcess",
                                                      "ListCuProcess", "DynamicMiscMain", "LEDHandler"})
                             {
                                 sinks.push_back(std::make_unique<RecordingProcess>());
                                 standIns.push_back(
                                     std::make_unique<ScopedProcess>(*sinks.back(), name, OSUtil::GetCurrentBlock()));
                                 init.setPid(name, standIns.back()->pid);
                             }
                             defineSystemStm(init.getPid("EventController"));
                             handler = makeHandler();
                             // The tag processes take their phases with an init signal of their own.
                             tagCore = std::make_unique<TagCore>(OSUtil::GetCurrentBlock(), true);
                             init.setPid("TagHandler", tagCore->Pid());
                             handler->Start();
                         }};

private:
    void keep(SigBase* signal)
    {
        if (auto* tag = signalCast<ValveTagSignal>(signal))
        {
            std::lock_guard<std::mutex> guard(lock);
            tags.emplace_back(tag);
        }
        else
        {
            if (signalCast<ProbeSig>(signal) != nullptr)
                ++probes;
            signal->free();
        }
    }
    std::unique_ptr<ValveTagHandler> makeHandler()
    {
        auto made = std::make_unique<ValveTagHandler>(RECEIVER, index);
        made->setEventControllerParameters(EVENT_COUNTER, EVENT_ERROR, EVENT_PERMANENT, REPLY_PERMANENT, 0);
        if (fixedData)
            made->setValveData("4710-5555", "QXB0000123", 4, 4, 100, 200, {}, 200, 0);
        else
            made->setAntennaParameters(index == 2 ? 1 : 0, 1, 50, 1, image.data(), static_cast<uint8_t>(image.size()));
        return made;
    }

    std::atomic<int> probes{0};
    std::atomic<bool> stopTicks{false};
    std::unique_ptr<FunctionProcess> ticker;
};
