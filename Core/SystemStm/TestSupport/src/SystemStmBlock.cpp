#include "SystemStmBlock.h"

#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "DynamicCoreParts.h"
#include "EventControllerInstance.h"
#include "EventSignal.h"
#include "EventTargetRecorder.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "SyncSignal.h"
#include "SystemStm.h"
#include "TotabSignal.h"
#include "UserConds.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace
{
constexpr const char* RECEIVERS[] = {"RunTimer",      "MoccaMessageHandler", "MoccaProcess", "Parser",
                                     "ListCuProcess", "LEDHandler",          "QTNProcess",   "DynamicMiscMain"};
constexpr int32_t COMMAND_TIMEOUT_MS = 10000;

std::atomic<int32_t> syncSinkPid{0};

int32_t toSyncSink(SyncSignal&) { return syncSinkPid; }
}  // namespace

// A stand-in process that records the numbers of the event or sync signals it is given.
struct SystemStmBlock::Receiver
{
    Receiver(const char* name, int32_t block)
    {
        recorder.onSignal = [this](SigBase* signal) {
            if (signalCast<ProbeSig>(signal) != nullptr)
            {
                signal->free();
                ++probesHandled;
                return;
            }
            int32_t number = -1;
            if (auto* event = signalCast<EventSignal>(signal))
                number = event->getEventId();
            else if (auto* sync = signalCast<SyncSignal>(signal))
                number = sync->getSyncNumber();
            {
                std::lock_guard<std::mutex> guard(mutex);
                numbers.push_back(number);
            }
            signal->free();
        };
        process = std::make_unique<ScopedProcess>(recorder, name, block);
    }
    std::vector<int32_t> received()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return numbers;
    }
    // Waits until the receiver has handled what was sent to it before.
    void settle()
    {
        const int sent = ++probesSent;
        OSUtil::Send(new ProbeSig(0), process->pid);
        EXPECT_TRUE(WaitUntil([&] { return probesHandled.load() >= sent; }));
    }

    RecordingProcess recorder;
    std::atomic<int> probesSent{0};
    std::atomic<int> probesHandled{0};
    std::mutex mutex;
    std::vector<int32_t> numbers;
    std::string name;
    // Goes first: the process ends before what it records into.
    std::unique_ptr<ScopedProcess> process;
};

SystemStmBlock::SystemStmBlock(int32_t coreType, const std::string& missingReceiver)
    : SystemStmBlock(coreType, missingReceiver, {}, {}, {})
{}

SystemStmBlock::SystemStmBlock(const Definition& moduleDefinition, const std::vector<std::string>& moduleReceivers,
                               const Processes& moduleProcesses)
    : SystemStmBlock(4, {}, moduleDefinition, moduleReceivers, moduleProcesses)
{}

SystemStmBlock::SystemStmBlock(int32_t coreType, const std::string& missingReceiver,
                               const Definition& moduleDefinition, const std::vector<std::string>& moduleReceivers,
                               const Processes& moduleProcesses)
    : block(OSUtil::CreateBlock("SystemStmTestBlock", 0, "", true))
{
    std::vector<std::string> names(std::begin(RECEIVERS), std::end(RECEIVERS));
    names.insert(names.end(), moduleReceivers.begin(), moduleReceivers.end());
    for (const std::string& name : names)
    {
        if (name == missingReceiver)
            continue;
        receivers.push_back(std::make_unique<Receiver>(name.c_str(), block));
        receivers.back()->name = name;
    }
    syncSink = std::make_unique<Receiver>("SystemStmSyncSink", block);
    syncSinkPid = syncSink->process->pid;
    SyncSignal::setSyncResolver(&toSyncSink);
    hostTarget = std::make_unique<EventTargetRecorder>([](const EventSignal& event) {
        return std::string(1, event.getTypeChar()) + " " + std::to_string(event.getEventId()) + " " +
               std::to_string(event.getParameter());
    });
    run([&] {
        configuration = std::make_unique<CoreConfiguration>("SystemStmTest");
        configuration->SetType(coreType);
        initSignal = new InitSignal(block, 0);
        hostTarget->Enter(*initSignal);
        AppProcess::SetInitSignal(initSignal);
        access = std::make_unique<EventControllerInstance>(true);
        if (moduleProcesses)
            moduleProcesses(*initSignal);
        AppProcess::SetInitSignal(nullptr);
        DynamicCoreSetup setup;
        setup.coreType = coreType;
        EXPECT_EQ(nullptr, systemStmMaker().create(setup, *initSignal));
        if (moduleDefinition)
            moduleDefinition(access->getController()->GetPid());
        for (int32_t phase = 1; phase <= EventController::PHASE_PREPARE; ++phase)
            runInitPhase(phase, initSignal);
    });
    settle();
}

SystemStmBlock::~SystemStmBlock()
{
    run([&] {
        // The controller ends before its block's condition sets go: its thread may still read them.
        access.reset();
        UserConds::destroy();
        configuration.reset();
    });
    SyncSignal::setSyncResolver(nullptr);
    syncSinkPid = 0;
    initSignal->free();
    receivers.clear();
    hostTarget.reset();
    syncSink.reset();
    OSUtil::KillBlock(block);
}

void SystemStmBlock::run(const std::function<void()>& body) const
{
    FunctionProcess runner("SystemStmTestRunner", body, block);
    EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
}

void SystemStmBlock::settle() const
{
    run([] {
        uint32_t mask = 0;
        std::string names;
        EXPECT_TRUE(EventController::queryReachableStates("", COMMAND_TIMEOUT_MS, mask, names));
    });
    // The internal events the controller sent on the way are handled by their receivers too.
    for (const auto& receiver : receivers)
        receiver->settle();
}

void SystemStmBlock::fire(int32_t number)
{
    run([number] { EventController::sendTrigger(number); });
    settle();
}

void SystemStmBlock::setConditions(const std::vector<int32_t>& conditions)
{
    run([&conditions] {
        for (int32_t condition : conditions)
            EventController::setConditions({condition});
    });
    settle();
}

SystemStmBlock::Reply SystemStmBlock::command(int32_t token, std::vector<int32_t> inputs, int outputs,
                                              int32_t syncNumber)
{
    return commandTo(controller().GetPid(), token, std::move(inputs), outputs, syncNumber);
}

SystemStmBlock::Reply SystemStmBlock::commandTo(int32_t pid, int32_t token, std::vector<int32_t> inputs,
                                                int outputs, int32_t syncNumber)
{
    Reply reply;
    run([&] {
        auto* instruction = new TotabSignal(token);
        std::unique_ptr<ParElem> head;
        ParElem* last = nullptr;
        auto append = [&](std::unique_ptr<ParElem> element) {
            ParElem* raw = element.get();
            if (last == nullptr)
                head = std::move(element);
            else
                last->setNext(std::move(element));
            last = raw;
        };
        for (int32_t value : inputs)
            append(std::make_unique<ParElemInt>(value, ParElem::DIR_INOUT, false, 0, false));
        for (int output = 0; output < outputs; ++output)
            append(std::make_unique<ParElemInt>(0, ParElem::DIR_OUT, false, 0, false));
        instruction->setArgList(std::move(head));
        instruction->setOriginCommandUnit();
        if (syncNumber != 0)
            instruction->setSyncSignal(new SyncSignal(true, syncNumber, 0));
        SigBase* signal = instruction;
        ASSERT_EQ(OSUtil::SYNC_RETURNED,
                  OSUtil::SendSynchronousSignal(signal, pid, nullptr, COMMAND_TIMEOUT_MS));
        reply.ack = instruction->getAck();
        reply.replyCode = instruction->getReplyCode();
        for (int output = 0; output < outputs; ++output)
            reply.outputs.push_back(instruction->getInt(static_cast<uint32_t>(inputs.size() + output), 0));
        instruction->free();
    });
    settle();
    return reply;
}

bool SystemStmBlock::condition(int32_t number) const
{
    return controller().getConditions().test(static_cast<size_t>(number));
}

std::string SystemStmBlock::state(const std::string& machine) const
{
    return controller().getCurrentStateName(machine);
}

std::vector<std::string> SystemStmBlock::hostEvents(size_t first) const
{
    EXPECT_TRUE(hostTarget->Drain());
    const std::vector<std::string> events = hostTarget->Entries();
    return first < events.size()
               ? std::vector<std::string>(events.begin() + static_cast<std::ptrdiff_t>(first), events.end())
               : std::vector<std::string>();
}

size_t SystemStmBlock::hostEventCount() const
{
    EXPECT_TRUE(hostTarget->Drain());
    return hostTarget->Entries().size();
}

std::vector<int32_t> SystemStmBlock::internalEvents(const std::string& receiver) const
{
    for (const auto& candidate : receivers)
        if (candidate->name == receiver)
            return candidate->received();
    ADD_FAILURE() << "no receiver " << receiver;
    return {};
}

bool SystemStmBlock::waitForInternalEvents(const std::string& receiver, size_t count) const
{
    return WaitUntil([&] { return internalEvents(receiver).size() >= count; });
}

bool SystemStmBlock::waitForInternalEvent(const std::string& receiver, int32_t number) const
{
    return WaitUntil([&] {
        const std::vector<int32_t> received = internalEvents(receiver);
        return std::find(received.begin(), received.end(), number) != received.end();
    });
}

std::vector<int32_t> SystemStmBlock::completions() const { return syncSink->received(); }

bool SystemStmBlock::waitForCompletions(size_t count) const
{
    return WaitUntil([&] { return completions().size() >= count; });
}

EventController& SystemStmBlock::controller() const { return *access->getController(); }

