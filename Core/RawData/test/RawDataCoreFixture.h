#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllocCuSig.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "ListCuProcess.h"
#include "ListSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RawDataManagerProcess.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataRunRecord.h"
#include "RawDataStorageProcess.h"
#include "RawDataTimerProcess.h"
#include "RawDataTimerTickSignal.h"
#include "RawDataUnitInfo.h"
#include "ResultDataSignalProcess.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "WaitUntil.h"

// In the place of "Tavok": it drops the unit registrations and keeps the header id (byte 5) of every
// record a unit sends; while it drains it confirms each at once, else it holds the signals. Its
// handler runs on its own process; the test reads it and lets it drain.
class TavokStandIn
{
public:
    explicit TavokStandIn(int32_t block) : process("TavokStandIn", [this] { Run(); }, block) {}
    ~TavokStandIn()
    {
        std::lock_guard<std::mutex> guard(mutex);
        held.clear();
    }
    int32_t Pid() const { return process.Pid(); }
    std::vector<int> HeaderIds()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return headerIds;
    }
    size_t RecordCount()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return headerIds.size();
    }
    size_t HeldCount()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return held.size();
    }
    void SetDraining(bool value) { draining = value; }
    // Frees the held signals with the bytes they carry.
    void DropHeld()
    {
        std::lock_guard<std::mutex> guard(mutex);
        held.clear();
    }

private:
    void Run()
    {
        for (;;)
        {
            SignalHandle<> signal(OSUtil::Receive(nullptr, -1));
            auto* unit = signalCast<TavokSig>(signal.get());
            if (unit == nullptr)
                continue;
            std::lock_guard<std::mutex> guard(mutex);
            headerIds.push_back(unit->getLength() > 5 ? unit->getData()[5] : -1);
            if (draining)
            {
                unit->setKind(TavokSig::KIND_DONE);
                signal.release();
                unit->ReturnToSender();
            }
            else
                held.emplace_back(static_cast<TavokSig*>(signal.release()));
        }
    }

    std::mutex mutex;
    std::vector<int> headerIds;
    std::vector<SignalHandle<TavokSig>> held;
    std::atomic<bool> draining{true};
    FunctionProcess process;
};

// The raw-data processes of a core in a block of their own, with the parser, the list unit and the
// least result process, through the INIT phases 1 to 6. Commands go in as instruction lines through the
// parser; sources send their descriptions and points from the test's block. Used on the test's thread.
class RawDataCoreFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        block = OSUtil::CreateBlock("RawDataBlock", 0, "", true);
        tavok = std::make_unique<TavokStandIn>(block);
        RunInBlock([&] {
            core = std::make_unique<CoreConfiguration>("RawDataTestCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            listUnit = std::make_unique<ListCuProcess>();
            result = std::make_unique<ResultDataSignalProcess>(-1, core->GetResultStorageSize());
            storage = std::make_unique<RawDataStorageProcess>();
            manager = std::make_unique<RawDataManagerProcess>(true);
            timer = std::make_unique<RawDataTimerProcess>();
            AppProcess::SetInitSignal(nullptr);
            initSignal->setPid("Tavok", tavok->Pid());
            // The list unit's other producers are not part of this core.
            initSignal->setPid("ParameterHandler", result->GetPid());
            initSignal->setPid("Cosy", result->GetPid());
            for (AppProcess* process : std::initializer_list<AppProcess*>{parser.get(), listUnit.get(), result.get(),
                                                                           storage.get(), manager.get(), timer.get()})
                process->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
        // The tests give the manager its ticks themselves.
        timer->Stop();
    }
    void TearDown() override
    {
        // The core's stop: the manager takes its trace output away from the block (DEINIT 5) and
        // deletes its monitors (6).
        RunInBlock([&] {
            auto* deInit = new DeInitSignal(block, 0);
            deInit->copyPids(initSignal);
            runDeInitPhases(deInit);
            deInit->free();
        });
        timer->terminate();
        timer.reset();
        manager.reset();
        storage.reset();
        result.reset();
        listUnit.reset();
        parser.reset();
        tavok.reset();
        initSignal->free();
        RunInBlock([&] { core.reset(); });
        OSUtil::KillBlock(block);
    }

    void RunInBlock(const std::function<void()>& body)
    {
        FunctionProcess process("RawDataTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
    }

    // The answer line of an instruction of the controller.
    std::string Ask(const std::string& line, int32_t controllerId = 0)
    {
        std::string answerLine = "no answer";
        RunInBlock([&] {
            auto* instruction = new InstructionSignal(line);
            instruction->setCuId(controllerId);
            OSUtil::Send(instruction, Parser::getPid());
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

    // Allocates a unit of the controller on the socket at the manager (or the process given); false
    // when it is refused.
    bool Allocate(const char* name, int32_t controllerId, uint32_t socket, int32_t process = 0)
    {
        bool granted = false;
        RunInBlock([&] {
            auto* request = new AllocCuSig();
            request->setName(name);
            request->setCid(controllerId);
            request->setNewSid(socket);
            request->setOutBufferSize(4380);
            OSUtil::Send(request, process != 0 ? process : manager->GetPid());
            SignalHandle<AllocCuSig> answer = ReceiveSignal<AllocCuSig>(5000);
            granted = answer != nullptr && !answer->isRejected();
        });
        return granted;
    }
    // An OpenCuSig or CloseCuSig of the socket to the manager (or the process given).
    template <class Signal>
    void ToManager(uint32_t socket, int32_t process = 0)
    {
        RunInBlock([&] {
            auto* signal = new Signal();
            signal->setSid(socket);
            OSUtil::Send(signal, process != 0 ? process : manager->GetPid());
        });
    }

    // Timer ticks straight to the manager, each with an empty run record.
    void Ticks(int count)
    {
        RunInBlock([&] {
            for (int tick = 0; tick < count; ++tick)
            {
                auto* signal = new RawDataTimerTickSignal();
                signal->SetTimeStamp(std::make_unique<RawDataRunRecord>());
                OSUtil::Send(signal, manager->GetPid());
            }
        });
    }
    // Whether the stand-in of "Tavok" comes to have got records of these header ids, in this order.
    ::testing::AssertionResult TavokGot(const std::vector<int>& headerIds)
    {
        if (WaitUntil([&] { return tavok->HeaderIds() == headerIds; }))
            return ::testing::AssertionSuccess();
        std::string got;
        for (int id : tavok->HeaderIds())
            got += std::to_string(id) + " ";
        return ::testing::AssertionFailure() << "the unit sent " << got;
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
    std::unique_ptr<TavokStandIn> tavok;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ListCuProcess> listUnit;
    std::unique_ptr<ResultDataSignalProcess> result;
    std::unique_ptr<RawDataStorageProcess> storage;
    std::unique_ptr<RawDataManagerProcess> manager;
    std::unique_ptr<RawDataTimerProcess> timer;
};
