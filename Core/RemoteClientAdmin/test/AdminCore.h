#pragma once

#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "EventControllerInstance.h"
#include "EventTargetRecorder.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionAnswer.h"
#include "InstructionSignal.h"
#include "RegisterListing.h"
#include "ListSignal.h"
#include "NVRAMHandler.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RemoteClientAdminProcess.h"
#include "RemoteClientTestSupport.h"
#include "SignalHandle.h"
#include "STMRegistrationSignal.h"
#include "State.h"
#include "StateMachine.h"
#include "TokenActionRegistrationSignal.h"
#include "UserCondsRegistrationSignal.h"
#include "TARemoteServiceProxy.h"
#include "UserConds.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A client process of the tests: its proxy registers one service with the block's administration as
// the process starts, approves setups with the code the test sets, and writes down the remote signals
// it is given. Its signals are handled on its own thread; the test reads.
class TestClient : public TARemoteServiceProxy::Owner
{
public:
    struct Registration
    {
        std::string service;
        int32_t changeEvent;
        bool useNVRam;
        int32_t maxServers;
        bool autoConnect;
    };

    TestClient(const Registration& registration, int32_t adminPid, int32_t block)
    {
        process.onStart = [this, registration, adminPid] {
            proxy.registerClient(this, registration.service, registration.maxServers, registration.changeEvent,
                                 registration.useNVRam, registration.autoConnect, adminPid);
        };
        process.onSignal = [this](SigBase* signal) {
            if (signalCast<ProbeSig>(signal) != nullptr)
            {
                job();
                done = true;
            }
            else
            {
                std::lock_guard<std::mutex> guard(lock);
                unrouted.push_back(Describe(signal));
            }
            signal->free();
        };
        scoped = std::make_unique<ScopedProcess>(process, "RemoteTestClient", block);
        // The registration is on its way before the constructor returns, ahead of any INIT phase the
        // test runs next: registered after phase 4, the client would find no room in the memory.
        Do([] {});
    }
    ~TestClient() override { scoped.reset(); }

    int32_t approveRemoteSetup(TotabSignal&) override { return approval.load(); }
    void receiveRemoteSignal(RemoteSig* signal) override
    {
        std::lock_guard<std::mutex> guard(lock);
        remote.push_back(Describe(signal));
        signal->free();
    }

    int32_t pid() const { return scoped->pid; }
    // Runs body on the client's thread and waits for it.
    void Do(const std::function<void()>& body)
    {
        job = body;
        done = false;
        OSUtil::Send(new ProbeSig(), pid());
        EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    }
    // The proxy's connections once the client has handled what was sent to it before: the
    // administration hands opened and closed connections to the client's own thread.
    std::vector<TARemoteServiceProxy::Connection> Connections()
    {
        Do([] {});
        return proxy.connections();
    }
    std::vector<std::string> Remote()
    {
        std::lock_guard<std::mutex> guard(lock);
        return remote;
    }
    std::vector<std::string> Unrouted()
    {
        std::lock_guard<std::mutex> guard(lock);
        return unrouted;
    }

    std::atomic<int32_t> approval{0};
    TARemoteServiceProxy proxy;

private:
    RecordingProcess process;
    std::function<void()> job;
    std::atomic<bool> done{false};
    std::mutex lock;
    std::vector<std::string> remote;
    std::vector<std::string> unrouted;
    std::unique_ptr<ScopedProcess> scoped;
};

// A dynamic core's part around the administration, in a block of its own: the event controller with
// an event target that records the block's events, the parser, a list unit that writes down the
// keywords declared to it, the non-volatile memory
// handler, and the administration with
// the clients the test names, made before the INIT phases so that their registrations wait for phase 3.
// The test's thread plays the broker "Remote", an external process of the block. The files lie under
// the file-system root of the test; a new core on the same root reads them back.
class AdminCore
{
public:
    // A core whose handler keeps its blocks in a folder of its own.
    static constexpr int32_t CORE_TYPE = 7;
    static constexpr int32_t BROKER_PID = 0x10000630;
    // The token of the start instruction "STRT".
    static constexpr int32_t START_TOKEN = 10904;

    explicit AdminCore(const std::vector<TestClient::Registration>& registrations = {})
        : block(OSUtil::CreateBlock("RemoteAdminCore", 0, "", true)), listUnit("RemoteAdminListUnit", block)
    {
        ListCuBlockMap::insert(listUnit.pid());
        RegisterExternalProcess("Remote", BROKER_PID, block);
        Run([&] {
            configuration = std::make_unique<CoreConfiguration>("RemoteAdminCore");
            configuration->SetType(CORE_TYPE);
            VersionInfo::Init(VersionInfo::CORE_MAIN);
            VersionInfo::SetRevision("01.00");
            VersionInfo::SetBuildNo("0042");
            initSignal = new InitSignal(block, 0);
            events.Enter(*initSignal);
            initSignal->setPid("Remote", BROKER_PID);
            AppProcess::SetInitSignal(initSignal);
            controller = std::make_unique<EventControllerInstance>(true);
            defineSystemBase(controller->getController()->GetPid());
            parser = std::make_unique<Parser>();
            admin = std::make_unique<RemoteClientAdminProcess>();
            NVRAMHandler::create();
            AppProcess::SetInitSignal(nullptr);
            parser->Start();
            admin->Start();
        });
        for (const TestClient::Registration& registration : registrations)
            clients.push_back(std::make_unique<TestClient>(registration, admin->GetPid(), block));
    }
    ~AdminCore()
    {
        clients.clear();
        Run([&] {
            admin.reset();
            parser.reset();
            controller.reset();
            UserConds::destroy();
            if (NVRAMHandler::exists())
                NVRAMHandler::destroy();
            initSignal->free();
            VersionInfo::Deinit();
            configuration.reset();
        });
        while (SigBase* left = OSUtil::Receive(nullptr, 0))
            left->free();
        UnregisterExternalProcess(BROKER_PID);
        ListCuBlockMap::remove(listUnit.pid());
        OSUtil::KillBlock(block);
    }
    AdminCore(const AdminCore&) = delete;
    AdminCore& operator=(const AdminCore&) = delete;

    // What the administration's registrations build on, as the system definition of a core has it: the
    // machine "Filter" with its idle state, the host's not-ready state and set, and the start
    // instruction on trigger 12.
    static void defineSystemBase(int32_t controllerPid)
    {
        auto* filter = new StateMachine("Filter");
        auto* startup = new State("FilterStartup");
        startup->setConditions(State::allTrue, {1});
        filter->addState(startup);
        auto* idle = new State("FilterIdle");
        idle->setConditions(State::allFalse, {1});
        filter->addState(idle);
        OSUtil::Send(new STMRegistrationSignal(filter), controllerPid);
        auto* host = new StateMachine("HostReadyMachine");
        auto* notReady = new State("HostNotReady");
        notReady->setConditions(State::oneTrue, {73});
        host->addState(notReady);
        host->addState(new State("HostReady"));
        OSUtil::Send(new STMRegistrationSignal(host), controllerPid);
        auto* set = new UserCondsRegistrationSignal("NrdyConds", nullptr, 10180, 10181, 10182, 10183);
        set->addConditionAt(0, 73, "host not ready");
        OSUtil::Send(set, controllerPid);
        OSUtil::Send(new TokenActionRegistrationSignal(START_TOKEN, 12, ""), controllerPid);
    }
    void Run(const std::function<void()>& body) const
    {
        FunctionProcess runner("RemoteAdminRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    void Init(int32_t from = 1, int32_t to = 6)
    {
        Run([&] {
            for (int32_t phase = from; phase <= to; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void DeInit(int32_t from, int32_t to)
    {
        stoppedTo = to;
        Run([&] {
            auto* signal = new DeInitSignal(block, 0);
            signal->copyPids(initSignal);
            for (int32_t phase = from; phase <= to; ++phase)
                runDeInitPhase(phase, signal);
            signal->free();
        });
    }
    // The rest of the DEINIT phases: the stop that a next start on the same files relies on.
    void Stop()
    {
        if (stoppedTo < 6)
            DeInit(stoppedTo + 1, 6);
    }
    // The answer line of an instruction through the parser.
    std::string Ask(const std::string& line) const
    {
        std::string result = "no answer";
        Run([&] {
            OSUtil::Send(new InstructionSignal(line), parser->GetPid());
            SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
            if (answer != nullptr)
                result = AnswerLine(*answer);
        });
        return result;
    }
    // The lines of a LIST job of the administration.
    std::vector<std::string> List(const std::string& keyword, const std::string& arguments = "") const
    {
        std::vector<std::string> lines{"no answer"};
        Run([&] {
            auto* job = new ListSignal();
            job->addJob(admin->GetPid(), keyword, arguments);
            (void)job->nextJob();
            OSUtil::Send(job, admin->GetPid());
            SignalHandle<ListSignal> answer = ReceiveSignal<ListSignal>(WAIT_UNTIL_BOUND_MS);
            if (answer == nullptr)
                return;
            lines.clear();
            for (uint32_t index = 0; index < answer->lineCount(); ++index)
                lines.push_back(answer->line(index));
        });
        return lines;
    }
    // A signal to the administration as the broker sends it (made on the test's thread).
    void FromBroker(SigBase* signal) const { OSUtil::Send(signal, admin->GetPid()); }
    // What the administration has sent to the broker since the last call, as texts.
    std::vector<std::string> ToBroker() const
    {
        Settle();
        std::vector<std::string> texts;
        while (SigBase* signal = OSUtil::Receive(nullptr, 0))
        {
            texts.push_back(Describe(signal));
            signal->free();
        }
        return texts;
    }
    // Waits until the administration has handled what was sent to it before (a list job passes its
    // queue after it).
    void Settle() const { (void)List("RCA_REMOTE_SERVICES"); }
    std::string MachineState() const
    {
        std::string state;
        Run([&] {
            uint32_t mask = 0;
            std::string names;
            EXPECT_TRUE(EventController::queryReachableStates("", -1, mask, names));
        });
        return controller->getController()->getCurrentStateName("RemoteClientNotReady_STM");
    }
    // The active names of the not-ready set and whether the not-ready bit of the core is set.
    std::pair<std::string, bool> NotReady() const
    {
        std::pair<std::string, bool> answer;
        (void)MachineState();
        Run([&] {
            UserConds& sets = UserConds::instance();
            const int32_t handle = sets.getHandle("NrdyConds");
            answer.first = sets.getActiveNames(handle);
            const auto bit = static_cast<uint32_t>(RemoteClientAdminProcess::NOT_READY_BIT);
            answer.second = (sets.getActiveWord(handle, bit / 32) & (1u << (bit % 32))) != 0;
        });
        return answer;
    }
    // The answer of the controller to a start instruction: ack and reply code.
    std::pair<int32_t, int32_t> Start() const
    {
        std::pair<int32_t, int32_t> answer{-1, -1};
        Run([&] {
            OSUtil::Send(new TotabSignal(START_TOKEN), controller->getController()->GetPid());
            SignalHandle<TotabSignal> reply = ReceiveSignal<TotabSignal>(WAIT_UNTIL_BOUND_MS);
            if (reply != nullptr)
                answer = {reply->getAck(), reply->getReplyCode()};
        });
        return answer;
    }
    TestClient& Client(size_t index = 0) { return *clients.at(index); }

    const int32_t block;
    // The block's list unit, which writes down the keywords declared to it.
    SignalTexts listUnit;
    EventTargetRecorder events;
    std::unique_ptr<RemoteClientAdminProcess> admin;

private:
    std::unique_ptr<CoreConfiguration> configuration;
    InitSignal* initSignal = nullptr;
    int32_t stoppedTo = 0;
    std::unique_ptr<EventControllerInstance> controller;
    std::unique_ptr<Parser> parser;
    std::vector<std::unique_ptr<TestClient>> clients;
};
