#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreConfiguration.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "ListCuProcess.h"
#include "ListSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RawDataManagerProcess.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataStorageProcess.h"
#include "RawDataTimerProcess.h"
#include "RawDataUnitInfo.h"
#include "ResultDataSignalProcess.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

// The raw-data processes of a core in a block of their own, with the parser, the list unit and the
// least result process, through the INIT phases 1 to 6. Commands go in as instruction lines through the
// parser; sources send their descriptions and points from the test's block. Used on the test's thread.
class RawDataCoreFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        block = OSUtil::CreateBlock("RawDataBlock", 0, "", true);
        RunInBlock([&] {
            core = std::make_unique<CoreConfiguration>("RawDataTestCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            listUnit = std::make_unique<ListCuProcess>();
            result = std::make_unique<ResultDataSignalProcess>();
            storage = std::make_unique<RawDataStorageProcess>();
            manager = std::make_unique<RawDataManagerProcess>(true);
            timer = std::make_unique<RawDataTimerProcess>();
            AppProcess::SetInitSignal(nullptr);
            // The unit registrations go to a process that drops them.
            initSignal->setPid("Tavok", listUnit->GetPid());
            // The list unit's other producers are not part of this core.
            initSignal->setPid("ParameterHandler", result->GetPid());
            initSignal->setPid("Cosy", result->GetPid());
            for (AppProcess* process : std::initializer_list<AppProcess*>{parser.get(), listUnit.get(), result.get(),
                                                                           storage.get(), manager.get(), timer.get()})
                process->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void TearDown() override
    {
        timer->terminate();
        timer.reset();
        manager.reset();
        storage.reset();
        result.reset();
        listUnit.reset();
        parser.reset();
        initSignal->free();
        RunInBlock([&] { core.reset(); });
        OSUtil::KillBlock(block);
    }

    void RunInBlock(const std::function<void()>& body)
    {
        FunctionProcess process("RawDataTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
    }

    // The answer line of an instruction.
    std::string Ask(const std::string& line)
    {
        std::string answerLine = "no answer";
        RunInBlock([&] {
            OSUtil::Send(new InstructionSignal(line), Parser::getPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(5000);
            if (answer != nullptr)
                answerLine = AnswerLine(*answer);
        });
        return answerLine;
    }

    // The lines of a list job of the manager.
    std::vector<std::string> List(int32_t listingId, const std::string& keyword = "")
    {
        std::vector<std::string> lines;
        RunInBlock([&] {
            auto* list = new ListSignal();
            if (keyword.empty())
                list->addJob(manager->GetPid(), listingId, "");
            else
                list->addJob(manager->GetPid(), keyword, "");
            (void)list->nextJob();
            OSUtil::Send(list, manager->GetPid());
            SignalHandle<ListSignal> answer = ReceiveSignal<ListSignal>(5000);
            for (uint32_t index = 0; answer != nullptr && index < answer->lineCount(); ++index)
                lines.push_back(answer->line(index));
        });
        return lines;
    }

    // A named source with unit "bar", interval and time base 1/1000 s; a stop-source receiver starts
    // it invisible.
    void Describe(uint16_t source, const std::string& name, Rational interval, int32_t stopSourceReceiver = -1)
    {
        RunInBlock([&] {
            auto description = std::make_unique<RawDataUnitInfo>(Rational(1, 1), "bar", Rational(1, 1000), 0);
            description->SetSourceNumber(source);
            description->SetEquidistant(true);
            description->SetDataType(6);
            description->SetInterval(interval);
            description->SetName(name);
            if (stopSourceReceiver != -1)
                description->SetStopSourceReceiver(stopSourceReceiver);
            auto* signal = new RawDataPointInfoSignal();
            signal->SetInfo(std::move(description));
            OSUtil::Send(signal, manager->GetPid());
        });
        ASSERT_TRUE(WaitUntil([&] { return Ask("RAWD:SIG:~SOURCE? " + std::to_string(source)).rfind("RA", 0) == 0; }));
    }

    // A point of the source through the timer, one tick on.
    void SendPoint(uint16_t source, int32_t value)
    {
        RunInBlock([&] {
            auto* signal = new RawDataPointSignal();
            signal->AddInt32Point(source, RawDataTimeStamp(), value);
            signal->SetAdvance(1);
            signal->SetForwardPid(manager->GetPid());
            OSUtil::Send(signal, timer->GetPid());
        });
    }

    int32_t block = 0;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ListCuProcess> listUnit;
    std::unique_ptr<ResultDataSignalProcess> result;
    std::unique_ptr<RawDataStorageProcess> storage;
    std::unique_ptr<RawDataManagerProcess> manager;
    std::unique_ptr<RawDataTimerProcess> timer;
};
