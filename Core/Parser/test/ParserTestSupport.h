#pragma once

#include "AppProcess.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParElem.h"
#include "Parser.h"
#include "SignalHandle.h"
#include "TotabSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// The owner of the test commands: it answers every parsed command through the function the test
// gives (by default accepted without outputs) and keeps the last one's integer argument 0. A command
// that keep takes is not answered here: keep owns it and returns it later, on the owner's thread.
class TestOwner : public AppProcess
{
public:
    TestOwner() : AppProcess("ParserTestOwner", 20, 8000, 0) {}
    ~TestOwner() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void sigHandler(SigBase* signal) override
    {
        auto* totab = signalCast<TotabSignal>(signal);
        if (totab == nullptr)
        {
            handleSystemSignal(signal);
            return;
        }
        lastToken = totab->getToken();
        lastFirstInt = totab->hasArg(0) && totab->argType(0) == ParElem::TYPE_INT ? totab->getInt(0, 0) : 0;
        lastArgCount = totab->argCount();
        lastFromCommandUnit = totab->isFromCommandUnit();
        if (keep && keep(totab))
            return;
        int32_t code = 0;
        if (answer)
            code = answer(*totab);
        totab->setReplyCode(code);
        totab->setAck(code == 0);
        totab->ReturnToSender();
    }

    // Answers the reply code for a command; may fill its outputs.
    std::function<int32_t(TotabSignal&)> answer;
    // Whether it takes the command, to answer it later.
    std::function<bool(TotabSignal*)> keep;
    std::atomic<int32_t> lastToken{0};
    std::atomic<int32_t> lastFirstInt{0};
    std::atomic<int32_t> lastArgCount{0};
    std::atomic<bool> lastFromCommandUnit{false};
};

// Runs body in a new process of block and waits until it has returned.
inline void RunInParserBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("ParserTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
}

// A block with a Parser and the test owner, taken through the start-up phases 1 to 3 once the test has
// registered what it needs. addProcesses makes and starts further processes of the block, which then
// take part in the phases too.
class ParserFixture : public ::testing::Test
{
protected:
    explicit ParserFixture(const std::function<void(InitSignal&)>& addProcesses = {})
        : block(OSUtil::CreateBlock("ParserTestBlock", 0, "", true))
    {
        RunInParserBlock(block, [&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            owner = std::make_unique<TestOwner>();
            if (addProcesses)
                addProcesses(*initSignal);
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            owner->Start();
            runInitPhase(1, initSignal);
        });
    }
    ~ParserFixture() override
    {
        owner.reset();
        parser.reset();
        if (initSignal != nullptr)
            initSignal->free();
        OSUtil::KillBlock(block);
    }

    void Register(std::initializer_list<SyntaxTableEntry> rows)
    {
        std::vector<SyntaxTableEntry> table(rows);
        RunInParserBlock(block, [&] { Parser::registerSyntaxList(static_cast<uint32_t>(table.size()), table.data()); });
    }
    void FinishStart()
    {
        RunInParserBlock(block, [&] {
            for (int32_t phase = 2; phase <= 3; ++phase)
                runInitPhase(phase, initSignal);
        });
    }

    // The answer line of an instruction as the input unit writes it: "RA" or "RE", the code, the text.
    std::string Ask(const std::string& line, int32_t cuId = 0, bool occupyCheck = false)
    {
        std::string result = "no answer";
        RunInParserBlock(block, [&] {
            auto* instruction = new InstructionSignal(line);
            instruction->setCuId(cuId);
            instruction->setOccupyCheck(occupyCheck ? 1 : 0);
            OSUtil::Send(instruction, Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
            if (answer == nullptr)
                return;
            result = AnswerLine(*answer);
        });
        return result;
    }

    PanicRecorder panics;
    int32_t block;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<TestOwner> owner;
};
