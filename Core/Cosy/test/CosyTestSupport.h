#pragma once

#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "CosyProcesses.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "ProcessTestSupport.h"
#include "Cosy.h"
#include "CosyEndSignal.h"
#include "TotabSignal.h"
#include "SequencerRunState.h"
#include "ServiceSlot.h"
#include "SignalHandle.h"
#include "SyncManager.h"
#include "SyncManagerSignals.h"
#include "WaitUntil.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

// The triggers a block's event controller handled and the events that reached the block's event target
// ("E301:-2"), each stream in the order it was sent.
struct Outputs
{
    std::vector<int32_t> triggers;
    Strings events;
    bool operator==(const Outputs&) const = default;
};

inline void PrintTo(const Outputs& outputs, std::ostream* out)
{
    *out << ::testing::PrintToString(outputs.triggers) << " " << ::testing::PrintToString(outputs.events);
}

// A block with a real event controller, started, that answers its outputs since the last Clear.
class CosyBlock : public ControllerBlock
{
public:
    explicit CosyBlock(const char* name, const std::function<void(InitSignal&)>& addProcesses = {})
        : ControllerBlock(name, addProcesses, &Text)
    {
    }

    // What came since the last Clear, once the controller and the event target have taken everything
    // sent to them before the call.
    Outputs Sent()
    {
        settle();
        events().Drain();
        const std::vector<int32_t> triggers = controller().getTriggers();
        const Strings recorded = events().Entries();
        return {{triggers.begin() + static_cast<std::ptrdiff_t>(triggersSeen), triggers.end()},
                {recorded.begin() + static_cast<std::ptrdiff_t>(eventsSeen), recorded.end()}};
    }
    void Clear()
    {
        settle();
        events().Drain();
        triggersSeen = controller().getTriggers().size();
        eventsSeen = events().Entries().size();
    }

private:
    static std::string Text(const EventSignal& event)
    {
        return event.getTypeChar() + std::to_string(event.getEventId()) + ":" + std::to_string(event.getParameter());
    }

    size_t triggersSeen = 0;
    size_t eventsSeen = 0;
};

// The run coordination as the sequencer reads it, set by the test while it lives. Any thread reads.
class TestRunState : public SequencerRunState
{
public:
    TestRunState() : installed(this) {}

    int32_t currentAnalysisStamp() override { return stamp; }
    int32_t analysisMasters() override { return masters; }

    std::atomic<int32_t> stamp{0};
    std::atomic<int32_t> masters{0};

private:
    ServiceSlot<SequencerRunState>::ScopedInstall installed;
};

// Runs body in a new process of block and waits until it has returned.
inline void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("CosyTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
}

// A block with a Parser, the sequencer processes and an event controller, taken through the INIT
// phases 1 to 6. Further
// processes of the test are made by MakeProcesses while the init signal registers them.
class CosyCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cosyBlock = std::make_unique<CosyBlock>("CosyTestBlock", [&](InitSignal&) {
            core = std::make_unique<CoreConfiguration>("CosyTestCore");
            parser = std::make_unique<Parser>();
            parser->Start();
            processes = std::make_unique<CosyProcesses>();
            MakeProcesses();
        });
        block = cosyBlock->id();
        diag.reset();  // the block has one diagnosis process at a time
        diag = std::make_unique<DiagTestReceiver>(block);
        cosyBlock->runPhases(6);
    }
    void TearDown() override
    {
        RunInBlock(block, [&] { processes.reset(); });
        EndProcesses();
        parser.reset();
        RunInBlock(block, [&] { core.reset(); });
        cosyBlock.reset();
    }
    virtual void MakeProcesses() {}
    virtual void EndProcesses() {}

    // The answer line of an instruction ("RA 00000 text"), from a host command unit or, with
    // fromHost false, from inside the firmware; "no answer" when none comes.
    std::string Ask(const std::string& line, bool fromHost = true)
    {
        std::string result = "no answer";
        RunInBlock(block, [&] {
            auto* instruction = new InstructionSignal(line);
            instruction->setOccupyCheck(fromHost ? 1 : 0);
            OSUtil::Send(instruction, Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
            if (answer == nullptr)
                return;
            result = AnswerLine(*answer);
        });
        return result;
    }

    // Makes the list with the elements ("IPAR 5,...": each line without its "COSY:").
    void Define(const std::string& number, const Strings& elements)
    {
        ASSERT_EQ("RA 00000 COSY:NEW " + number, Ask("COSY:NEW " + number));
        for (const std::string& element : elements)
            ASSERT_EQ(0, Ask("COSY:" + element).find("RA 00000")) << element;
    }

    // Whether the block's sync manager has the sync now (asked by a consumer that never consumes).
    bool HasSync(int32_t sync)
    {
        bool available = false;
        RunInBlock(block, [&] {
            (new CheckSyncSig(-1, &sync, 1, 0))->Send(SyncManager::pidOfBlock());
            if (SignalHandle<CheckSyncSig> answer = ReceiveSignal<CheckSyncSig>(WAIT_UNTIL_BOUND_MS))
                available = answer->fulfilled != 0;
        });
        return available;
    }

    TestRunState runState;
    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<CosyProcesses> processes;
    std::unique_ptr<CosyBlock> cosyBlock;
    int32_t block = 0;
    // What the block's diagnosis handles record.
    std::unique_ptr<DiagTestReceiver> diag;
};

// The owner of the command "~HOLD": it keeps every such command until the test lets them go, so that a
// list that sends it stays started.
class HoldingProcess : public AppProcess
{
public:
    HoldingProcess() : AppProcess("CosyTestHolder", 20, 8000, 0) {}
    // Frees the commands a release sent at the end of a test did not reach any more.
    ~HoldingProcess() override
    {
        (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
        for (TotabSignal* command : held)
            command->free();
    }

    void sigHandler(SigBase* signal) override
    {
        if (auto* command = signalCast<TotabSignal>(signal))
        {
            char sender[48];
            std::snprintf(sender, sizeof sender, "%x %s", static_cast<unsigned>(command->getCuId()),
                          command->isFromAnalysis() ? "analysis" : command->isInternal() ? "internal" : "unit");
            std::lock_guard<std::mutex> guard(mutex);
            held.push_back(command);
            senders.push_back(sender);
            ++received;
        }
        else if (signalCast<ProbeSig>(signal) != nullptr)
        {
            signal->free();
            std::lock_guard<std::mutex> guard(mutex);
            for (TotabSignal* command : held)
                command->ReturnToSender();
            held.clear();
            ++releases;
        }
        else
            handleSystemSignal(signal);
    }
    // Answers the commands held (on the holder's thread), and waits until it has, so that a command
    // sent afterwards is held.
    void Release()
    {
        const int before = releases;
        OSUtil::Send(new ProbeSig(0), GetPid());
        EXPECT_TRUE(WaitUntil([&] { return releases > before; }));
    }

    // The controller id and origin ("80041213 internal") of each command held, in their order.
    Strings Senders()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return senders;
    }

    std::atomic<int> received{0};
    std::atomic<int> releases{0};

private:
    std::mutex mutex;
    std::vector<TotabSignal*> held;
    Strings senders;
};

// A sequencer block with the holder of "~HOLD"; lists are defined and started through its lines.
class CosyListTest : public CosyCoreTest
{
protected:
    void MakeProcesses() override
    {
        holder = std::make_unique<HoldingProcess>();
        holder->Start();
        static const SyntaxTableEntry hold[] = {{"~HOLD", 99001, "CosyTestHolder", nullptr, 0x400}};
        Parser::registerSyntaxList(1, hold);
    }
    void EndProcesses() override { holder.reset(); }

    // The result of the finish signal of a module's start of the list; -1 when none comes. With
    // whileRunning, it is called once the list has started and before the finish signal is awaited.
    int32_t StartResult(const std::string& name, int32_t stamp, const std::function<void()>& whileRunning = nullptr)
    {
        int32_t result = -1;
        runState.stamp = stamp;  // the list runs in the current analysis
        RunInBlock(block, [&] {
            Cosy::startList(name, 0, new CosyEndSignal(), stamp);
            if (whileRunning)
                whileRunning();
            if (SignalHandle<CosyEndSignal> end = ReceiveSignal<CosyEndSignal>(WAIT_UNTIL_BOUND_MS))
                result = end->getResult();
        });
        return result;
    }
    bool HolderReceived(int count)
    {
        return WaitUntil([&] { return holder->received == count; });
    }

    std::unique_ptr<HoldingProcess> holder;
};
