#pragma once

#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "ManualTimers.h"
#include "MoccaCommandTable.h"
#include "NvBlockStore.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "RegisterListing.h"
#include "RunTimer.h"
#include "SignalHandle.h"
#include "StandInEventController.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "TriggerSignal.h"
#include "WaitUntil.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the run coordination sent to the event controller and the host while it lives: triggers and
// events ("V10000:5:1", "E11001:7:0"; events through the event controller carry mode 0; an event for one
// controller ends with "@" and its id: "V202:0:0@21"). Triggers are recorded as they reach the block's
// recording controller; events at once. Any thread records; the test's thread reads.
class MoccaOutputs
{
public:
    MoccaOutputs()
    {
        Instance() = this;
        EventSignal::setSendEventHandlers(&Event, nullptr);
    }
    ~MoccaOutputs()
    {
        EventSignal::setSendEventHandlers(nullptr, nullptr);
        Instance() = nullptr;
    }

    // The triggers, once the recording controller has taken everything sent to it before the call.
    std::vector<int32_t> Triggers()
    {
        TakeSentTriggers();
        std::lock_guard<std::mutex> guard(mutex);
        return triggers;
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return events;
    }
    // Forgets what came so far, the triggers sent before the call included: a trigger still on its
    // way to the recording controller would otherwise be recorded after the clear.
    void Clear()
    {
        TakeSentTriggers();
        std::lock_guard<std::mutex> guard(mutex);
        triggers.clear();
        events.clear();
    }

    // The controller that records from now on (0: none).
    void SetRecorder(int32_t pid) { recorder = pid; }
    // A signal the recording controller was given: whether it was a trigger or a mark, taken.
    bool Record(SigBase* signal)
    {
        if (auto* trigger = signalCast<TriggerSignal>(signal))
        {
            std::lock_guard<std::mutex> guard(mutex);
            triggers.push_back(trigger->getTrigger());
            return true;
        }
        if (auto* probe = signalCast<ProbeSig>(signal); probe != nullptr && probe->value == MARK)
        {
            ++marks;
            return true;
        }
        return false;
    }
    // The value of the ProbeSig that marks how far the recording controller has taken its signals.
    static constexpr int32_t MARK = -4711;

private:
    // Waits until the recording controller has taken everything sent to it before the call.
    void TakeSentTriggers()
    {
        if (const int32_t pid = recorder.load(); pid != 0)
        {
            const int before = marks.load();
            OSUtil::Send(new ProbeSig(MARK), pid);
            EXPECT_TRUE(WaitUntil([&] { return marks.load() > before; })) << "the recording controller is stuck";
        }
    }
    static MoccaOutputs*& Instance()
    {
        static MoccaOutputs* outputs = nullptr;
        return outputs;
    }
    static uint8_t Event(int32_t type, int32_t number, int32_t parameter, int32_t controller, int32_t mode, bool)
    {
        char text[80];
        int length = std::snprintf(text, sizeof text, "%c%d:%d:%d", static_cast<char>(type), static_cast<int>(number),
                                   static_cast<int>(parameter), static_cast<int>(mode));
        if (controller != 0)
            std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "@%d", static_cast<int>(controller));
        std::lock_guard<std::mutex> guard(Instance()->mutex);
        Instance()->events.push_back(text);
        return 1;
    }

    std::atomic<int32_t> recorder{0};
    std::atomic<int> marks{0};
    std::mutex mutex;
    std::vector<int32_t> triggers;
    std::vector<std::string> events;
};

// The block's "EventController" as far as the run coordination uses it. It is entered as the block's
// controller, so that the block's triggers come to it, and gives them to the outputs. It returns parsed
// commands accepted (as the controller's token actions do) and counts them; everything else goes to
// onSignal when set (which then owns it), else it is freed. None of the controller's own work runs: its
// phases are a plain process's. Made, started and deleted in the block.
class RecordingEventController : public StandInEventController
{
public:
    explicit RecordingEventController(MoccaOutputs& outputs) : outputs(outputs) {}
    ~RecordingEventController() override
    {
        outputs.SetRecorder(0);
        endProcess();
    }

    void Start() override
    {
        EventController::Start();
        outputs.SetRecorder(GetPid());
    }

    void sigHandler(SigBase* signal) override
    {
        if (signalCast<InitSignal>(signal) != nullptr || signalCast<DeInitSignal>(signal) != nullptr)
            return handleSystemSignal(signal);
        if (outputs.Record(signal))
            return signal->free();
        if (onSignal)
            return onSignal(signal);
        if (auto* totab = signalCast<TotabSignal>(signal))
        {
            ++commands;
            totab->setReplyCode(0);
            totab->ReturnToSender();
            return;
        }
        signal->free();
    }

    // Set before the controller starts.
    std::function<void(SigBase*)> onSignal;
    std::atomic<int> commands{0};

private:
    MoccaOutputs& outputs;
};

// A non-volatile store in memory that outlives the cores of a test. Any thread may use it.
class MemoryNvStore : public NvBlockStore
{
public:
    MemoryNvStore() { install(this); }
    ~MemoryNvStore() override { install(nullptr); }

    bool allocate(const std::string& name, uint32_t size, int32_t) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (blocks[name].size() != size)
            blocks[name].assign(size, 0);
        return true;
    }
    bool read(const std::string& name, void* data, uint32_t size) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = blocks.find(name);
        if (found == blocks.end() || found->second.size() != size)
            return false;
        std::copy(found->second.begin(), found->second.end(), static_cast<uint8_t*>(data));
        return true;
    }
    bool write(const std::string& name, const void* data, uint32_t size) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        const auto* bytes = static_cast<const uint8_t*>(data);
        blocks[name].assign(bytes, bytes + size);
        return true;
    }
    // How many blocks are allocated or written.
    size_t BlockCount()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return blocks.size();
    }

private:
    std::mutex mutex;
    std::map<std::string, std::vector<uint8_t>> blocks;
};

// A named stand-in process: it returns parsed commands accepted (as the event controller's token
// actions do) and records the class of everything else it is given, which it frees.
class StandInProcess : public AppProcess
{
public:
    explicit StandInProcess(const char* name) : AppProcess(name, 20, 8000, 0) {}
    ~StandInProcess() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        if (signalCast<InitSignal>(signal) != nullptr || signalCast<DeInitSignal>(signal) != nullptr)
        {
            handleSystemSignal(signal);
            return;
        }
        if (auto* totab = signalCast<TotabSignal>(signal))
        {
            ++commands;
            totab->setReplyCode(0);
            totab->ReturnToSender();
            return;
        }
        // A test that waits for the class to be counted then reads what onSignal took: it is counted after.
        if (onSignal)
            onSignal(signal);
        {
            std::lock_guard<std::mutex> guard(mutex);
            received.push_back(signal->getType().getName());
        }
        signal->free();
    }

    // The class names received, in order.
    std::vector<std::string> Received()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return received;
    }
    size_t Count(const std::string& name)
    {
        size_t count = 0;
        for (const std::string& each : Received())
            count += each == name ? 1 : 0;
        return count;
    }

    std::function<void(SigBase*)> onSignal;
    std::atomic<int> commands{0};

private:
    std::mutex mutex;
    std::vector<std::string> received;
};

// The list unit of a block in the tests: it enters itself as its block's list process, so that the
// producers of the block can declare their listing keywords, and drops the declarations.
class StandInListUnit : public StandInProcess
{
public:
    StandInListUnit() : StandInProcess("ListCuProcess") { ListCuBlockMap::insert(GetPid()); }
    ~StandInListUnit() override { ListCuBlockMap::remove(GetPid()); }
};

// The run timer of the tests: it never ticks by itself; a ProbeSig with value n makes it tick n times
// on its own thread, so that a test drives run time exactly.
class SteppedRunTimer : public RunTimer
{
public:
    explicit SteppedRunTimer(bool moduleLike) : RunTimer(moduleLike) {}
    ~SteppedRunTimer() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        if (auto* probe = signalCast<ProbeSig>(signal))
        {
            for (int32_t i = 0; i < probe->value; ++i)
                tick();
            signal->free();
            ++steps;
            return;
        }
        RunTimer::sigHandler(signal);
    }

    std::atomic<int> steps{0};
};

// Runs body in a new process of block and waits until it has returned.
inline void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("MoccaTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
}

// The answer line of an instruction from a host command unit (of the controller id), asked in the
// block: "RA" or "RE", the code, the text; "no answer" when none comes.
inline std::string AskInBlock(int32_t block, const std::string& line, int32_t cuId = 0)
{
    std::string result = "no answer";
    RunInBlock(block, [&] {
        auto* instruction = new InstructionSignal(line);
        instruction->setOccupyCheck(1);
        instruction->setCuId(cuId);
        OSUtil::Send(instruction, Parser::getPid());
        SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
        if (answer == nullptr)
            return;
        result = AnswerLine(*answer);
    });
    return result;
}

// A dynamic core's run coordination in a block of its own: a Parser with the Mocca command table and
// the run-timer parameters (as the parameter handler registers them), stand-ins for the event
// controller, the handshake, the table's other owners and a registrant, and the run timer, taken through the INIT phases 1 to 6.
// The test's thread drives it.
class RunTimerFixture : public ::testing::Test
{
protected:
    void SetUp() override { StartCore(); }
    void TearDown() override { EndCore(); }

    // Further processes of the core, made while the init signal registers them; started with the rest.
    virtual void MakeProcesses() {}
    // Whether a stand-in takes the handshake's name (else MakeProcesses makes the handshake).
    virtual bool StandInHandshake() const { return true; }
    virtual void StartProcesses() {}
    virtual void EndProcesses() {}

    void StartCore()
    {
        block = OSUtil::CreateBlock("MoccaTestBlock", 0, "", true);
        diag.reset();  // the block has one diagnosis process at a time
        diag = std::make_unique<DiagTestReceiver>(block);
        RunInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("MoccaTestCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            eventController = std::make_unique<RecordingEventController>(outputs);
            if (StandInHandshake())
                handshake = std::make_unique<StandInProcess>("MoccaMessageHandler");
            registrant = std::make_unique<StandInProcess>("MoccaTestRegistrant");
            for (const char* name : {"MoccaProcess", "AnalysisRepeater"})
                owners.push_back(std::make_unique<StandInProcess>(name));
            runTimer = std::make_unique<SteppedRunTimer>(true);
            MakeProcesses();
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            eventController->Start();
            if (handshake)
                handshake->Start();
            registrant->Start();
            for (auto& owner : owners)
                owner->Start();
            runTimer->prepare(0);
            StartProcesses();
            runInitPhase(1, initSignal);
            Parser::registerSyntaxList(MoccaCommandTable::rowCount(), MoccaCommandTable::rows());
            static const SyntaxTableEntry parameters[] = {
                {"STPT <inout:Fixed_2>", 10906, "RunTimer", nullptr, 0x4},
                {"ACT:STPT? <out:Fixed_2>", 10908, "RunTimer", nullptr, 0x1},
                {"POST <inout:Fixed_2>", 10909, "RunTimer", nullptr, 0x4},
                {"ACT:POST? <out:Fixed_2>", 10911, "RunTimer", nullptr, 0x1},
            };
            Parser::registerSyntaxList(4, parameters);
            for (int32_t phase = 2; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void EndCore()
    {
        EndProcesses();
        runTimer.reset();
        registrant.reset();
        owners.clear();
        handshake.reset();
        // It leaves the block's map from the block.
        RunInBlock(block, [&] { eventController.reset(); });
        parser.reset();
        if (initSignal != nullptr)
            initSignal->free();
        initSignal = nullptr;
        core.reset();
        OSUtil::KillBlock(block);
    }

    std::string Ask(const std::string& line) { return AskInBlock(block, line); }

    // Sends a parsed command of a sequencer list (origin analysis) to the run timer and answers its
    // reply code; a sync given goes with it as its completion sync.
    int32_t FromList(int32_t token, SyncSignal* sync = nullptr)
    {
        int32_t code = -1;
        RunInBlock(block, [&] {
            auto* command = new TotabSignal(token);
            command->setOriginAnalysis();
            if (sync != nullptr)
                command->setSyncSignal(sync);
            OSUtil::Send(command, runTimer->GetPid());
            SignalHandle<TotabSignal> answer = ReceiveSignal<TotabSignal>(5000);
            if (answer != nullptr)
                code = answer->getReplyCode();
        });
        return code;
    }

    // Sends a signal to the run timer from the registrant's block and waits until it is handled.
    void ToRunTimer(SigBase* signal, int32_t sender = 0)
    {
        RunInBlock(block, [&] {
            if (sender != 0)
                OSUtil::SendAs(signal, runTimer->GetPid(), sender);
            else
                OSUtil::Send(signal, runTimer->GetPid());
        });
        Tick(0);
    }

    // n ticks of 4 ms, then waits until the run timer has handled everything sent before.
    void Tick(int32_t n)
    {
        const int before = runTimer->steps;
        OSUtil::Send(new ProbeSig(n), runTimer->GetPid());
        EXPECT_TRUE(WaitUntil([&] { return runTimer->steps > before; }));
    }
    // Ticks for n run-time counts of 10 ms (n even keeps the tick phase).
    void Counts(int32_t n) { Tick(n * 10 / 4); }

    std::vector<std::string> TimerDiary() { return diag->entries("MOCT"); }

    PanicRecorder panics;
    MoccaOutputs outputs;
    int32_t block = 0;
    std::unique_ptr<DiagTestReceiver> diag;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<RecordingEventController> eventController;
    std::unique_ptr<StandInProcess> handshake;
    std::unique_ptr<StandInProcess> registrant;
    // The other owners of the command table.
    std::vector<std::unique_ptr<StandInProcess>> owners;
    std::unique_ptr<SteppedRunTimer> runTimer;
};
