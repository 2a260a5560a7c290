#pragma once

#include "AppProcess.h"
#include "ChronologySig.h"
#include "CoreConfiguration.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "ModifyInfoEventAgent.h"
#include "MoccaTestSupport.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "ParameterRegistrationSignals.h"
#include "Parser.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"
#include "WaitUntil.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The test parameters: "~TESTPAR1" (HOME, default 3), "~TESTSYS" (system, default 5) and "~TESTTT"
// (HOME, time-table-able, default 1), all owned by the test owner.
namespace ParameterTestData
{
inline const char* const TESTPAR1_DEFAULTS[] = {"~TESTPAR1 3"};
inline const char* const TESTSYS_DEFAULTS[] = {"~TESTSYS 5"};
inline const char* const TESTTT_DEFAULTS[] = {"~TESTTT 1"};

inline const ParameterDescription TESTPAR1 = {
    ParameterDescription::KIND_BASIC, ParameterDescription::CATEGORY_HOME, 1, 0, 2,
    {{1, "~TESTPAR1 <inout:int>", 0x400, 20901}, {2, "~TESTPAR1? <out:int>", 0x1, 20902}, {}, {}}, 2,
    TESTPAR1_DEFAULTS};
inline const ParameterDescription TESTSYS = {
    ParameterDescription::KIND_BASIC, ParameterDescription::CATEGORY_SYSTEM, 1, 0, 3,
    {{1, "~TESTSYS <inout:int>", 0x400, 20911}, {2, "~TESTSYS? <out:int>", 0x1, 20912},
     {3, "~ACT:TESTSYS? <out:int>", 0x1, 20913}, {}},
    2, TESTSYS_DEFAULTS};
inline const ParameterDescription TESTTT = {
    ParameterDescription::KIND_BASIC, ParameterDescription::CATEGORY_HOME, 1, 1, 2,
    {{1, "~TESTTT <inout:int>", 0x400, 20921}, {2, "~TESTTT? <out:int>", 0x1, 20922}, {}, {}}, 2,
    TESTTT_DEFAULTS};
}  // namespace ParameterTestData

// The owner of the test parameters: it registers them in its INIT phase 1, answers every value it is
// given with the reply code the test sets, and records what it was given ("~TESTPAR1 7",
// "pattern ~TESTTT 1 x4" for a time pattern, "chronology of 3" for a whole chronology of 3 points). While it holds, it keeps the values unanswered until an
// EventSignal tells it to answer them.
class ParameterOwner : public AppProcess
{
public:
    // explicitVerify: the owner judges values in a VerifySig (recorded as "verify" and the value).
    ParameterOwner(const char* name, std::vector<const ParameterDescription*> descriptions, bool explicitVerify = false)
        : AppProcess(name, 20, 8000, 0), descriptions(std::move(descriptions)), explicitVerify(explicitVerify)
    {
    }
    ~ParameterOwner() override
    {
        (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
        for (TotabSignal* each : held)
            each->free();
    }

    void DefaultInitHandler(InitSignal* signal) override
    {
        if (signal->getPhase() == 1)
            for (const ParameterDescription* description : descriptions)
                ParameterHandler::registerParameter(description, GetName().c_str(), nullptr, explicitVerify, -1);
        AppProcess::DefaultInitHandler(signal);
    }

    void sigHandler(SigBase* signal) override
    {
        if (signalCast<ProbeSig>(signal) != nullptr)
        {
            signal->free();
            ++probes;
            return;
        }
        if (signalCast<EventSignal>(signal) != nullptr)
        {
            signal->free();
            std::vector<TotabSignal*> answers;
            answers.swap(held);
            for (TotabSignal* each : answers)
                each->ReturnToSender();
            return;
        }
        if (auto* verdict = signalCast<VerifySig>(signal))
        {
            std::string text;
            verdict->getExamined()->appendReplyText(text);
            {
                std::lock_guard<std::mutex> guard(mutex);
                received.push_back("verify " + text);
            }
            verdict->getExamined()->setReplyCode(replyCode);
            verdict->ReturnToSender();
            return;
        }
        if (auto* chronology = signalCast<ChronologySig>(signal))
        {
            std::lock_guard<std::mutex> guard(mutex);
            received.push_back("chronology of " + std::to_string(chronology->points().size()));
            signal->free();
            return;
        }
        auto* value = signalCast<TotabSignal>(signal);
        if (value == nullptr)
        {
            handleSystemSignal(signal);
            return;
        }
        std::string text;
        value->appendReplyText(text);
        if (auto* pattern = signalCast<TimePatternSig>(value))
            text = "pattern " + text + " x" + std::to_string(pattern->size());
        {
            std::lock_guard<std::mutex> guard(mutex);
            received.push_back(text);
        }
        value->setReplyCode(replyCode);
        value->setAck(replyCode == 0 ? 1 : 0);
        if (hold)
            held.push_back(value);
        else
            value->ReturnToSender();
    }

    // What it was given, once it has taken everything sent to it before the call: what a process sends
    // it without waiting for an answer may still be on its way when that process has answered the test.
    std::vector<std::string> Received()
    {
        TakeQueued();
        std::lock_guard<std::mutex> guard(mutex);
        return received;
    }
    // Forgets what it was given, what was sent to it before the call included.
    void Clear()
    {
        TakeQueued();
        std::lock_guard<std::mutex> guard(mutex);
        received.clear();
    }

    std::atomic<int32_t> replyCode{0};
    std::atomic<bool> hold{false};

private:
    void TakeQueued()
    {
        const int before = probes;
        OSUtil::Send(new ProbeSig(), GetPid());
        EXPECT_TRUE(WaitUntil([&] { return probes > before; })) << "the owner is stuck";
    }

    std::vector<const ParameterDescription*> descriptions;
    bool explicitVerify;
    std::vector<TotabSignal*> held;
    std::atomic<int> probes{0};
    std::mutex mutex;
    std::vector<std::string> received;
};

// A block with a Parser, the parameter handler, the owners and stand-ins for the run coordination's
// handshake and the list command unit, taken through INIT phases 1 to 6.
// The NV store and the recorded outputs outlive a restart of the block.
class ParameterHandlerFixture : public ::testing::Test
{
protected:
    void SetUp() override { StartCore(); }
    void TearDown() override { EndCore(); }

    virtual std::vector<const ParameterDescription*> Descriptions() const
    {
        return {&ParameterTestData::TESTPAR1, &ParameterTestData::TESTSYS, &ParameterTestData::TESTTT};
    }
    // The owners of the parameters and the processes they need, made while the init signal registers
    // them: by default the test owner and a stand-in run timer.
    virtual void MakeOwners()
    {
        auto made = std::make_unique<ParameterOwner>("ParaTestOwner", Descriptions());
        owner = made.get();
        owners.push_back(std::move(made));
        owners.push_back(std::make_unique<StandInProcess>("RunTimer"));
    }
    // The block's event controller, made while the init signal registers it: by default one that records
    // the triggers it is sent in the outputs.
    virtual void MakeController() { eventController = std::make_unique<RecordingEventController>(outputs); }

    void StartCore()
    {
        block = OSUtil::CreateBlock("ParaTestBlock", 0, "", true);
        diag.reset();  // the block has one diagnosis process at a time
        diag = std::make_unique<DiagTestReceiver>(block);
        RunInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("ParaTestCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = MakeParser();
            handler = std::make_unique<ParameterHandler>();
            handshake = std::make_unique<StandInProcess>("MoccaMessageHandler");
            MakeOwners();
            MakeController();
            listUnit = std::make_unique<StandInProcess>("ListCuProcess");
            listUnit->onSignal = [this](SigBase* signal) {
                if (auto* list = signalCast<ListSignal>(signal))
                {
                    std::lock_guard<std::mutex> guard(listMutex);
                    for (uint32_t i = 0; i < list->lineCount(); ++i)
                        listLines.push_back(list->line(i));
                }
            };
            AppProcess::SetInitSignal(nullptr);
            for (AppProcess* process : std::initializer_list<AppProcess*>{parser.get(), handler.get(), handshake.get(),
                                                                          listUnit.get()})
                process->Start();
            for (auto& process : owners)
                process->Start();
            if (eventController)
                eventController->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
            {
                runInitPhase(phase, initSignal);
                AfterInitPhase(phase);
            }
        });
    }
    // Called in the block once every process has ended the INIT phase.
    virtual void AfterInitPhase(int32_t) {}
    // The block's Parser, made while the init signal registers it.
    virtual std::unique_ptr<Parser> MakeParser() const { return std::make_unique<Parser>(); }
    void EndCore()
    {
        listUnit.reset();
        // It leaves the block's map from the block.
        RunInBlock(block, [&] { eventController.reset(); });
        owners.clear();
        owner = nullptr;
        handshake.reset();
        handler.reset();
        parser.reset();
        if (initSignal != nullptr)
            initSignal->free();
        initSignal = nullptr;
        core.reset();
        OSUtil::KillBlock(block);
    }
    // Restarts the block once the handler has stored what it was storing.
    void Restart()
    {
        Settle();
        EndCore();
        outputs.Clear();
        StartCore();
    }

    std::string Ask(const std::string& line, int32_t cuId = 0) { return AskInBlock(block, line, cuId); }
    // Sends the signal to the handler from the block and waits until the handler has dealt with it
    // (and with what it started at once).
    void ToHandler(SigBase* signal)
    {
        RunInBlock(block, [&] { OSUtil::Send(signal, handler->GetPid()); });
        Settle();
    }
    // A round trip through the Parser and the handler: everything queued before is handled.
    void Settle() { EXPECT_EQ("RE 00309", Ask("PARA:HOME").substr(0, 8)); }
    // A distribution of all parameters (event 1) or of the HOME parameters (event 0), as the event
    // controller's rules start it; returns once it has ended (trigger 49) and the handler is idle.
    void Distribute(int32_t event)
    {
        const auto ended = [&] {
            const std::vector<int32_t> triggers = outputs.Triggers();
            return std::count(triggers.begin(), triggers.end(), 49);
        };
        const auto before = ended();
        ToHandler(new EventSignal(120, event, 0, 0, false));
        EXPECT_TRUE(WaitUntil([&] { return ended() > before; }));
        Settle();
    }
    void DistributeAll() { Distribute(1); }

    std::vector<std::string> ListLines()
    {
        std::lock_guard<std::mutex> guard(listMutex);
        return listLines;
    }

    PanicRecorder panics;
    MoccaOutputs outputs;
    MemoryNvStore nvStore;
    int32_t block = 0;
    std::unique_ptr<DiagTestReceiver> diag;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ParameterHandler> handler;
    std::vector<std::unique_ptr<AppProcess>> owners;
    ParameterOwner* owner = nullptr;
    std::unique_ptr<RecordingEventController> eventController;
    std::unique_ptr<StandInProcess> handshake;
    std::unique_ptr<StandInProcess> listUnit;
    std::mutex listMutex;
    std::vector<std::string> listLines;
};
