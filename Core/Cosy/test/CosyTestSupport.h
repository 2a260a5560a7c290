#pragma once

#include "CoreConfiguration.h"
#include "CosyProcesses.h"
#include "EventController.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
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

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

// The triggers and events of the blocks' processes while it lives ("T1", "E301:-2"). Any thread
// records; the test's thread reads.
class RecordingSender : public EventController::Sender
{
public:
    RecordingSender() : previous(EventController::installSender(this)) {}
    ~RecordingSender() { EventController::installSender(previous); }

    void trigger(int32_t number) override { add("T" + std::to_string(number)); }
    void event(int32_t type, int32_t number, int32_t parameter) override
    {
        add(static_cast<char>(type) + std::to_string(number) + ":" + std::to_string(parameter));
    }
    Strings Outputs()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return outputs;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(mutex);
        outputs.clear();
    }

private:
    void add(const std::string& output)
    {
        std::lock_guard<std::mutex> guard(mutex);
        outputs.push_back(output);
    }

    EventController::Sender* previous;
    std::mutex mutex;
    Strings outputs;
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

// A block with a Parser and the sequencer processes, taken through the INIT phases 1 to 6. Further
// processes of the test are made by MakeProcesses while the init signal registers them.
class CosyCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        block = OSUtil::CreateBlock("CosyTestBlock", 0, "", true);
        RunInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("CosyTestCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            parser->Start();
            processes = std::make_unique<CosyProcesses>();
            MakeProcesses();
            AppProcess::SetInitSignal(nullptr);
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void TearDown() override
    {
        RunInBlock(block, [&] { processes.reset(); });
        EndProcesses();
        parser.reset();
        if (initSignal != nullptr)
            initSignal->free();
        core.reset();
        OSUtil::KillBlock(block);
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
            char head[16];
            std::snprintf(head, sizeof head, "%s %05d", answer->isAccepted() != 0 ? "RA" : "RE",
                          static_cast<int>(answer->getReplyCode()));
            result = head + (answer->getReplyText().empty() ? "" : " " + answer->getReplyText());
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

    RecordingSender sender;
    TestRunState runState;
    int32_t block = 0;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<CosyProcesses> processes;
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
            std::lock_guard<std::mutex> guard(mutex);
            held.push_back(command);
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

    std::atomic<int> received{0};
    std::atomic<int> releases{0};

private:
    std::mutex mutex;
    std::vector<TotabSignal*> held;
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
