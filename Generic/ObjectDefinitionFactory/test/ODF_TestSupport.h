#pragma once

#include "CoreConfiguration.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "ListCuProcess.h"
#include "ODFObject_Plate.h"
#include "ODFObject_SBSPlate.h"
#include "ODF_Action.h"
#include "ODF_BuiltInPlates.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_ObjectSubscriptionUpdate.h"
#include "ODF_Signal_TypeRegistration.h"
#include "ODF_Signal_UpdateSubscription.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "ObjectDefinitionFactory.h"
#include "Parser.h"
#include "RunnableObject.h"
#include "SigConsumer.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Runs body in a new process of block and waits until it has returned.
inline void RunInBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("ODFTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); })) << "the body run in the block did not return";
}

// The text of the built-in plate "*96Morvane*".
inline std::string PlateText()
{
    return ODF_BuiltInPlates().front().definition;
}

// A block of its own with a parser, a list unit and an object-definition factory (hosting or with its
// commands registered at INIT), the plate types registered; the test's thread takes it through the INIT
// phases it asks for. The hosting factory registers its commands in its own block before INIT phase 3,
// as a module core would. Used on the test's thread.
class FactoryBlock
{
public:
    // The pid the list unit's command-unit registration goes to; nobody answers it.
    static constexpr int32_t TAVOK_PID = 0x10000640;

    explicit FactoryBlock(bool hosting, int32_t lastPhase = 2, bool hostingRegistersCommands = true)
        : block(OSUtil::CreateBlock(hosting ? "ODFHostingBlock" : "ODFBlock", 0, "", true)),
          hosting(hosting),
          hostingRegistersCommands(hostingRegistersCommands)
    {
        RegisterExternalProcess("Tavok", TAVOK_PID, block);
        RunInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("ODFTestCore");
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            parser = std::make_unique<Parser>();
            lists = std::make_unique<ListCuProcess>();
            factory = std::make_unique<ObjectDefinitionFactory>(!hosting);
            AppProcess::SetInitSignal(nullptr);
            // The list unit's own producers, which the block does not have.
            for (const char* producer : {"ParameterHandler", "Cosy", "RawDataManagerProcess"})
                init->setPid(producer, factory->GetPid());
            init->setPid("Tavok", TAVOK_PID);
            parser->Start();
            lists->Start();
            factory->Start();
            for (const ODF_TypeDescriptor* type : {&ODFObject_SBSPlate::typeDescriptor, &ODFObject_Plate::typeDescriptor})
                ObjectDefinitionFactory::SendToHostingDevice(new ODF_Signal_TypeRegistration(type));
        });
        RunPhases(lastPhase);
    }
    ~FactoryBlock()
    {
        RunInBlock(block, [&] {
            factory.reset();
            lists.reset();
            parser.reset();
            core.reset();
        });
        if (init != nullptr)
            init->free();
        UnregisterExternalProcess(TAVOK_PID);
        OSUtil::KillBlock(block);
    }

    // The INIT phases after the last one run, up to last.
    void RunPhases(int32_t last)
    {
        for (; nextPhase <= last; ++nextPhase)
            RunInBlock(block, [&] {
                if (nextPhase == 3 && hosting && hostingRegistersCommands)
                    factory->RegisterCommands();
                runInitPhase(nextPhase, init);
            });
    }

    // Sends the transaction by the direct route from a process of the block (or of fromBlock) and hands
    // what comes back to check there.
    template <class T>
    void Request(T* signal, const std::function<void(T&)>& check, int32_t fromBlock = 0)
    {
        RunInBlock(fromBlock != 0 ? fromBlock : block, [&] {
            ObjectDefinitionFactory::SendToHostingDevice(signal);
            SignalHandle<T> back = ReceiveSignal<T>(WAIT_UNTIL_BOUND_MS);
            ASSERT_NE(back, nullptr);
            check(*back);
        });
    }
    // The reply of a definition by the direct route (from module code unless requester is given); the
    // object number drawn goes to objectNumber.
    int32_t Define(const std::string& volume, const std::string& nameKey, const std::string& typeName = "sbsplate",
                   const std::string& text = PlateText(), bool overwrite = false, int32_t* objectNumber = nullptr,
                   int32_t requester = 0, std::vector<std::string>* report = nullptr)
    {
        int32_t reply = -1;
        auto* definition = new ODF_Signal_ObjectDefinition(volume, nameKey, typeName, requester, true);
        definition->jsonText().push_back(text);
        definition->setOverwrite(overwrite);
        Request<ODF_Signal_ObjectDefinition>(definition, [&](ODF_Signal_ObjectDefinition& back) {
            reply = back.getResult();
            if (objectNumber != nullptr)
                *objectNumber = back.getObjectNumber();
            if (report != nullptr)
                *report = back.report();
        });
        return reply;
    }
    // The answer line of an instruction from command unit cuId, through the block's parser.
    std::string Ask(const std::string& line, int32_t cuId = 1)
    {
        std::string answer;
        RunInBlock(block, [&] {
            auto* instruction = new InstructionSignal(line);
            instruction->setCuId(cuId);
            OSUtil::Send(instruction, Parser::getPid());
            SignalHandle<InstructionSignal> back = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
            ASSERT_NE(back, nullptr);
            answer = AnswerLine(*back);
        });
        return answer;
    }

    int32_t block;
    bool hosting;
    bool hostingRegistersCommands;
    InitSignal* init = nullptr;
    int32_t nextPhase = 1;
    // The block's core, which the block's wait device needs.
    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<ListCuProcess> lists;
    std::unique_ptr<ObjectDefinitionFactory> factory;
};

// A client process of the factory: a transaction sent to it goes on to the factory by the direct route
// from its own thread, and what comes back is kept: the ids of subscriptions, the class names of every
// other transaction. Every update is recorded as "<id>:<name key or ->:<object number>", with
// " via consumer" when it reached the subscriber object. Its handlers run on its own thread; any thread
// may read what it recorded.
class Subscriber : public RunnableObject, public SigConsumer
{
public:
    explicit Subscriber(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "ODFSubscriber", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~Subscriber() override { (void)OSUtil::KillProcess(pid); }

    void sigHandler(SigBase* signal) override { record(signal, ""); }
    bool consume(SigBase* signal) override
    {
        record(signal, " via consumer");
        return true;
    }
    // The id of the subscription (or its end) once the factory answered.
    int32_t Subscribe(const ODF_ObjectIdentity& query, bool viaConsumer, bool subscribe = true, bool notifyNow = false)
    {
        const size_t before = Ids().size();
        ODF_Signal_UpdateSubscription::Request request;
        request.subscriber = viaConsumer ? getHandle() : 0;
        request.query = query;
        request.subscribe = subscribe;
        request.notifyNow = notifyNow;
        OSUtil::Send(new ODF_Signal_UpdateSubscription(request), pid);
        EXPECT_TRUE(WaitUntil([&] { return Ids().size() > before; }));
        return Ids().empty() ? 0 : Ids().back();
    }
    std::vector<std::string> Updates()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return updates;
    }
    std::vector<int32_t> Ids()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return ids;
    }
    std::vector<std::string> Returned()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return returned;
    }

    int32_t pid;

private:
    // A transaction from the test is marked and sent on; one that comes back is the factory's answer.
    void record(SigBase* signal, const char* route)
    {
        if (auto* request = signalCast<ODF_Action>(signal); request != nullptr && request->getParam() == 0)
        {
            request->setParam(1);
            ObjectDefinitionFactory::SendToHostingDevice(request);
            return;
        }
        SignalHandle<> owned(signal);
        std::lock_guard<std::mutex> guard(mutex);
        if (auto* answer = signalCast<ODF_Signal_UpdateSubscription>(signal))
            ids.push_back(answer->getSubscriptionId());
        else if (auto* update = signalCast<ODF_Signal_ObjectSubscriptionUpdate>(signal))
        {
            const std::string name = update->hasObject() ? update->getResult().GetNameKey() : "-";
            updates.push_back(std::to_string(update->getSubscriptionId()) + ":" + name + ":" +
                              std::to_string(update->getResult().GetObjectNumber()) + route);
        }
        else
            returned.push_back(signal->getType().getName());
    }

    std::mutex mutex;
    std::vector<std::string> updates;
    std::vector<int32_t> ids;
    std::vector<std::string> returned;
};
