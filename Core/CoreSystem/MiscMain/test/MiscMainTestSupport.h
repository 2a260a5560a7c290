#pragma once

#include "AppProcess.h"
#include "Assertion.h"
#include "BoardTemperature.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DynamicMiscMain.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FileSystem.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "ManualTimers.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParameterDescription.h"
#include "ParameterRegistrationSignals.h"
#include "Parser.h"
#include "ParserSignal.h"
#include "ProcessTestSupport.h"
#include "SignalHandle.h"
#include "StandInEventController.h"
#include "StaticMiscMain.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "TriggerSignal.h"
#include "UserConds.h"
#include "VersionInfo.h"
#include "WaitFProcess.h"
#include "WaitUntil.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What went to the event controller and the host while it lives: "T87" for a trigger, "E95:5" for an
// event (through the controller or EventSignal::sendEvent), in the order each thread sent them. While a
// core runs, its stand-in controller records both as they reach it; without one, events are recorded
// at once. Any thread records; the test's thread reads.
class ControllerOutputs
{
public:
    ControllerOutputs()
    {
        Instance() = this;
        EventSignal::setSendEventHandlers(&HostEvent, nullptr);
    }
    ~ControllerOutputs()
    {
        EventSignal::setSendEventHandlers(nullptr, nullptr);
        Instance() = nullptr;
    }

    // What was sent since the last call, once the stand-in controller has taken everything sent to it
    // before the call.
    std::vector<std::string> Take()
    {
        if (const int32_t pid = recorder.load(); pid != 0)
        {
            const int before = marks.load();
            OSUtil::Send(new ProbeSig(MARK), pid);
            EXPECT_TRUE(WaitUntil([&] { return marks.load() > before; })) << "the stand-in controller is stuck";
        }
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::string> taken;
        taken.swap(sent);
        return taken;
    }

    // The stand-in controller that records from now on (0: none); and what it was given.
    void SetRecorder(int32_t pid) { recorder = pid; }
    void Record(SigBase* signal)
    {
        if (auto* trigger = signalCast<TriggerSignal>(signal))
            add("T" + std::to_string(trigger->getTrigger()));
        else if (auto* event = signalCast<EventSignal>(signal))
            add(EventText(event->getTypeChar(), event->getEventId(), event->getParameter()));
        else if (auto* probe = signalCast<ProbeSig>(signal); probe != nullptr && probe->value == MARK)
            ++marks;
    }
    // The value of the ProbeSig that marks how far the stand-in has recorded.
    static constexpr int32_t MARK = 1;

private:
    static ControllerOutputs*& Instance()
    {
        static ControllerOutputs* outputs = nullptr;
        return outputs;
    }
    static std::string EventText(int32_t type, int32_t number, int32_t parameter)
    {
        return std::string(1, static_cast<char>(type)) + std::to_string(number) + ":" + std::to_string(parameter);
    }
    // The event goes the way of the triggers, so that the two keep the order of their sender.
    static uint8_t HostEvent(int32_t type, int32_t number, int32_t parameter, int32_t, int32_t, bool)
    {
        if (const int32_t pid = Instance()->recorder.load(); pid != 0)
            OSUtil::Send(new EventSignal(type, number, parameter, 0, false), pid);
        else
            Instance()->add(EventText(type, number, parameter));
        return 1;
    }
    void add(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mutex);
        sent.push_back(text);
    }

    std::atomic<int32_t> recorder{0};
    std::atomic<int> marks{0};
    std::mutex mutex;
    std::vector<std::string> sent;
};

// The block's "EventController" as far as the misc main uses it. It is entered as the block's controller,
// so that the block's triggers come to it, and it gives them to the outputs with the events they hand
// it. It answers "ACT:STAT?" with the next values of its list (the last ones again when the list is used
// up) and the query of a machine's states with the text set; while holding, it keeps both kinds of
// request until a ProbeSig releases them. None of the controller's own work runs: its phases are a
// plain process's. Made and deleted in the block.
class EventControllerStandIn : public StandInEventController
{
public:
    explicit EventControllerStandIn(ControllerOutputs& outputs) : outputs(outputs) {}
    ~EventControllerStandIn() override
    {
        outputs.SetRecorder(0);
        endProcess();
        for (SigBase* held : heldRequests)
            held->free();
    }

    void Start() override
    {
        EventController::Start();
        outputs.SetRecorder(GetPid());
    }

    void sigHandler(SigBase* signal) override
    {
        if (signalCast<TotabSignal>(signal) == nullptr && signalCast<GPInfoSignal>(signal) == nullptr)
        {
            if (signalCast<InitSignal>(signal) != nullptr || signalCast<DeInitSignal>(signal) != nullptr)
                return handleSystemSignal(signal);
            outputs.Record(signal);
            if (auto* probe = signalCast<ProbeSig>(signal); probe != nullptr && probe->value != ControllerOutputs::MARK)
                release();
            signal->free();
            return;
        }
        ++requests;
        if (holding)
            heldRequests.push_back(signal);
        else
            answer(signal);
    }

    // Set before the requests come, or from the process's thread.
    std::vector<std::array<int32_t, 5>> statusAnswers{{0, 3, 0, 1, 0}};
    std::string machineStates;
    std::atomic<bool> holding{false};
    std::atomic<int> requests{0};

private:
    void answer(SigBase* signal)
    {
        if (auto* query = signalCast<TotabSignal>(signal))
        {
            const std::array<int32_t, 5>& values = statusAnswers[std::min(answered, statusAnswers.size() - 1)];
            ++answered;
            for (uint32_t i = 0; i < 5; ++i)
                query->setInt(values[i], i, 0);
            query->setAck(1);
        }
        else
            static_cast<GPInfoSignal*>(signal)->setText(machineStates);
        signal->ReturnToSender();
    }
    void release()
    {
        holding = false;
        std::deque<SigBase*> held;
        held.swap(heldRequests);
        for (SigBase* each : held)
            answer(each);
    }

    ControllerOutputs& outputs;
    size_t answered = 0;
    std::deque<SigBase*> heldRequests;
};

// The block's "ParameterHandler" as far as owners register with it: it records each registration as
// "<set syntax>, owner <owner>, actual <actual handler or ->, tokens <set>/<query>[/<actual>], home <value>"
// and, from INIT phase 3, when the parser takes rows, gives the set and actual rows to the parser
// for the owner and the actual handler, so that values reach the owner as from a distribution.
class ParameterHandlerStandIn : public AppProcess
{
public:
    ParameterHandlerStandIn() : AppProcess("ParameterHandler", 20, 8000, 0) {}
    ~ParameterHandlerStandIn() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        auto* registration = signalCast<RegisterParameterSignal>(signal);
        if (registration == nullptr)
        {
            handleSystemSignal(signal);
            return;
        }
        const ParameterDescription& description = *registration->getDescription();
        const char* actual = registration->getActualHandler();
        std::string text = std::string(description.rows[0].syntax) + ", owner " + registration->getOwner() +
                           ", actual " + (actual != nullptr ? actual : "-") + ", tokens ";
        for (uint32_t row = 0; row < description.rowCount; ++row)
            text += (row == 0 ? "" : "/") + std::to_string(description.rows[row].token);
        if (description.timeTableable != 0)
            text += ", time-table-able";
        text += std::string(", home ") + description.factoryDefaults[0];
        {
            std::lock_guard<std::mutex> guard(mutex);
            registered.push_back(text);
        }
        rows.push_back({description.rows[0].syntax, description.rows[0].token, registration->getOwner(),
                        description.rows[0].occupyMask});
        if (description.rowCount > 2 && actual != nullptr)
            rows.push_back({description.rows[2].syntax, description.rows[2].token, actual,
                            description.rows[2].occupyMask});
        signal->free();
    }
    void DefaultInitHandler(InitSignal* signal) override
    {
        if (signal->getPhase() == 3)
            for (const Row& row : rows)
            {
                const SyntaxTableEntry entry{row.syntax, row.token, row.owner.c_str(), nullptr, row.mask};
                Parser::registerSyntaxList(1, &entry);
            }
        AppProcess::DefaultInitHandler(signal);
    }

    std::vector<std::string> Registered()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return registered;
    }

private:
    struct Row
    {
        const char* syntax;
        int32_t token;
        std::string owner;
        uint32_t mask;
    };

    std::mutex mutex;
    std::vector<std::string> registered;
    std::vector<Row> rows;
};

// One dynamic core's misc main in a block of its own, with a root folder, a Parser, the stand-in event
// controller, the static misc main, the "NrdyConds" set with two entries (conditions 40 "LeakNotReady" and
// 41 "DoorOpen") and manual timers; the test's thread plays "Tavok" and the controllers. The core's
// interrupts stay closed, so the wait process ticks only when the test calls its tick.
class MiscMainTest : public ::testing::Test
{
protected:
    static constexpr int32_t TAVOK_PID = 0x10000720;
    static constexpr int32_t CONTROLLER = 3;
    static constexpr int32_t OTHER_CONTROLLER = 4;

    void TearDown() override { EndCore(); }

    // Makes the core of that type and runs its INIT phases 1 to 6; with testModeFile "Testmode.txt" is
    // put on the FLASH drive (true) or taken away (false) before.
    void StartCore(int32_t coreType = 4, const std::string& serial = "DE12345678",
                   std::optional<bool> testModeFile = std::nullopt)
    {
        setAssertionHandler(&countAssertion);
        assertions = 0;
        SyncSignal::setSyncResolver(&resolveToSink);
        syncSinkPid = syncSink.pid;
        block = OSUtil::CreateBlock("MiscMainTestBlock", 0, "MiscMainCore", true);
        diag.reset();  // the block has one diagnosis process at a time
        diag = std::make_unique<DiagTestReceiver>(block);
        RegisterExternalProcess("Tavok", TAVOK_PID, block);
        InBlock([&] {
            core = std::make_unique<CoreConfiguration>("MiscMainTestCore");
            core->SetType(coreType);
            // A host core's main registers its board temperature (none unless the test gives one).
            if (coreType >= 6)
                BoardTemperature::registerSource(hostTemperature);
            VersionInfo::Init(VersionInfo::CORE_MAIN);
            VersionInfo::SetType("P5162K");
            VersionInfo::SetSerialNumber("DE12312345");
            if (testModeFile == true)
            {
                FILE* file = FileSystem::fopenShared(FileSystem::FLASH, DynamicMiscMain::TEST_MODE_FILE, "w");
                ASSERT_NE(nullptr, file);
                (void)FileSystem::fclose(file);
            }
            else if (testModeFile == false)
                (void)FileSystem::removeShared(FileSystem::FLASH, DynamicMiscMain::TEST_MODE_FILE);
            UserConds::instance().createSet("NrdyConds", {{40, 0, "LeakNotReady"}, {41, 1, "DoorOpen"}}, nullptr, {});
            initSignal = new InitSignal(block, 0);
            initSignal->setPid("Tavok", TAVOK_PID);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            eventController = std::make_unique<EventControllerStandIn>(outputs);
            parameterHandler = std::make_unique<ParameterHandlerStandIn>();
            // The static misc main is the static core's: a hosted slave's core (types 6 and 8) has none, and
            // its FLASH records are refused there.
            if (coreType != 6 && coreType != 8)
                staticMiscMain = std::make_unique<StaticMiscMain>();
            miscMain = std::make_unique<DynamicMiscMain>(coreType, serial);
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            eventController->Start();
            parameterHandler->Start();
            if (staticMiscMain)
                staticMiscMain->Start();
            miscMain->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
        // The answer of the status query's parse request.
        ASSERT_EQ("RA 0 ACT:~RDY \"ready\"", Ask("ACT:~RDY?"));
    }
    void EndCore()
    {
        if (block == 0)
            return;
        miscMain.reset();
        staticMiscMain.reset();
        parameterHandler.reset();
        parser.reset();
        InBlock([&] {
            // It leaves the block's map from the block.
            eventController.reset();
            UserConds::destroy();
            VersionInfo::Deinit();
            if (initSignal != nullptr)
                initSignal->free();
        });
        initSignal = nullptr;
        core.reset();
        UnregisterExternalProcess(TAVOK_PID);
        OSUtil::KillBlock(block);
        block = 0;
        SyncSignal::setSyncResolver(nullptr);
        setAssertionHandler(nullptr);
        EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    }

    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("MiscMainTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }

    // The answer of an instruction from a controller: "RA"/"RE", the code, the reply text.
    std::string Ask(const std::string& line, int32_t controller = CONTROLLER)
    {
        auto* instruction = new InstructionSignal(line);
        instruction->setCuId(controller);
        OSUtil::Send(instruction, parser->GetPid());
        SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
        if (answer == nullptr)
            return "no answer";
        return std::string(answer->isAccepted() != 0 ? "RA " : "RE ") + std::to_string(answer->getReplyCode()) + " " +
               answer->getReplyText();
    }
    // Sends the instructions without waiting; Answers collects their answers in order.
    void Send(const std::string& line)
    {
        auto* instruction = new InstructionSignal(line);
        instruction->setCuId(CONTROLLER);
        OSUtil::Send(instruction, parser->GetPid());
    }
    std::string NextAnswer()
    {
        SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
        return answer == nullptr ? "no answer" : answer->getReplyText();
    }

    // The command parsed from line, from the controller, with a completion sync of that number.
    TotabSignal* Parsed(const std::string& line, int32_t syncNumber, int32_t controller = CONTROLLER)
    {
        TotabSignal* command = nullptr;
        InBlock([&] {
            SigBase* request = new ParserSignal(line);
            OSUtil::Send(request, parser->GetPid());
            SignalHandle<ParserSignal> parsed = ReceiveSignal<ParserSignal>(WAIT_UNTIL_BOUND_MS);
            ASSERT_NE(nullptr, parsed);
            command = parsed->takeTotab(0);
        });
        if (command != nullptr)
        {
            command->setCuId(controller);
            command->setOriginCommandUnit();
            command->setSyncSignal(new SyncSignal(true, syncNumber, 0));
        }
        return command;
    }
    // Sends the command to the misc main and answers its acknowledge when it comes back (-1: never).
    int32_t Run(TotabSignal* command)
    {
        OSUtil::Send(command, miscMain->GetPid());
        SignalHandle<TotabSignal> answer = ReceiveSignal<TotabSignal>(WAIT_UNTIL_BOUND_MS);
        return answer != nullptr ? answer->getAck() : -1;
    }
    // Gives the misc main a signal and waits until it has handled everything sent before.
    void ToMiscMain(SigBase* signal)
    {
        OSUtil::Send(signal, miscMain->GetPid());
        (void)Ask("ACT:CRDY?");
    }
    // The misc main's 1-second tick, n times.
    void Seconds(int n)
    {
        for (int i = 0; i < n; ++i)
            OSUtil::Send(new TimeOverSignal(0, nullptr, 1000, 1), miscMain->GetPid());
        ToMiscMain(new ProbeSig());
    }
    std::vector<std::string> Entries(const char* name)
    {
        return miscMain->getBuffer(name) != nullptr ? diag->entries(name) : std::vector<std::string>{"no buffer"};
    }
    // Completion syncs sent so far.
    size_t Completions() { return syncSinkProcess.ReceivedCount(); }

    static int countAssertion(const char*, int)
    {
        ++assertions;
        return 1;
    }
    static int32_t resolveToSink(SyncSignal&) { return syncSinkPid; }

    static inline std::atomic<int> assertions{0};
    static inline std::atomic<int32_t> syncSinkPid{0};

    FileSystemTestRoot root;
    PanicRecorder panics;
    ManualTimers timers;
    ControllerOutputs outputs;
    RecordingProcess syncSinkProcess;
    ScopedProcess syncSink{syncSinkProcess, "MiscMainSyncSink"};
    int32_t block = 0;
    std::unique_ptr<DiagTestReceiver> diag;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<EventControllerStandIn> eventController;
    std::unique_ptr<ParameterHandlerStandIn> parameterHandler;
    std::unique_ptr<StaticMiscMain> staticMiscMain;
    std::unique_ptr<DynamicMiscMain> miscMain;
    // The board temperature that a host core's main registers in StartCore.
    BoardTemperature::Source hostTemperature = nullptr;
};
