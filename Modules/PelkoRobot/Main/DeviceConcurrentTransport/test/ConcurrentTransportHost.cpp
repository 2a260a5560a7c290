/*
 * Drives the concurrent transport devices from test threads, although devices, clients and the
 * valve recorder each work on their own process. A test hands an action or command to a client
 * process; the client executes or forwards it, copies the results when the signal comes back and
 * frees it, while the test thread polls the list of results. Device state is reached only by work
 * posted to the devices' host thread. One host is created on first use, brought through the
 * block's phases and taken down after the last test. Lists shared between threads are guarded by a
 * mutex of their owner.
 */
#include "ConcurrentTransportHost.h"

#include "AppProcess.h"
#include "BLDCDeviceCallSig.h"
#include "DeviceConcurrentTransportAllocation.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceRobotCalibration.h"
#include "EventController.h"
#include "OpSeqDeviceParallel.h"
#include "OpSeqDeviceSerial.h"
#include "ParElemKinds.h"
#include "RobotCoordinateTranslation_Base.h"
#include "SolenoidValveActionNotAborting.h"

#include <gtest/gtest.h>

namespace
{
ConcurrentTransportHost*& Slot()
{
    static ConcurrentTransportHost* host = nullptr;
    return host;
}

// Ends the host after the last test, while the OS model still runs.
class HostEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { ConcurrentTransportHost::destroy(); }
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment and deletes it.
const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

// Marks a command the test handed to a client, which sends it on to the devices' host.
constexpr uint32_t TO_BE_SENT = 1;

// A text argument is returned as it stands; every other kind, fixed-point included, is read
// through getInt.
std::string OutputText(TotabSignal& command, int32_t index)
{
    if (command.argType(static_cast<uint32_t>(index)) == ParElem::TYPE_STR)
        return command.getStr(static_cast<uint32_t>(index), 0);
    return std::to_string(command.getInt(static_cast<uint32_t>(index), 0));
}
}  // namespace

TotabSignal* MakeCommand(int32_t token, const std::vector<CommandArg>& arguments, bool fromHost,
                         const char* instruction)
{
    auto* command = new TotabSignal(token);
    if (fromHost)
        command->setOriginCommandUnit();
    // The "%s" keeps a percent sign in the instruction from being read as a format.
    command->setInstruction("%s", instruction);
    std::unique_ptr<ParElem> chain;
    // Points at the empty end of the chain. With arguments A and B, A goes into chain, slot moves
    // to A's next slot and B goes there, so the order is kept. Without arguments the chain stays
    // null.
    std::unique_ptr<ParElem>* slot = &chain;
    for (const CommandArg& argument : arguments)
    {
        const int32_t direction = argument.output ? ParElem::DIR_OUT : ParElem::DIR_INOUT;
        if (argument.type == ParElem::TYPE_STR)
            *slot = std::make_unique<ParElemStr>("", direction, false, 0, false);
        else if (argument.type == ParElem::TYPE_FIXED)
            *slot = std::make_unique<ParElemFixed>(static_cast<float>(argument.value), direction, false, 0, false, 3);
        else
            *slot = std::make_unique<ParElemInt>(static_cast<int32_t>(argument.value), direction, false, 0, false);
        slot = &(*slot)->nextSlot();
    }
    command->setArgList(std::move(chain));
    return command;
}

// The members are already constructed when the body starts the process, so the handler can lock
// the mutex from its first signal on.
ConcurrentTransportClient::ConcurrentTransportClient(int32_t block)
{
    pid = OSUtil::CreateProcess(this, "ConcurrentTransportClient", 8000, 20, block, 0);
    OSUtil::StartProcess(pid);
}

// The process is ended in the body, before the mutex and the lists its handler uses are destroyed.
ConcurrentTransportClient::~ConcurrentTransportClient() { (void)OSUtil::KillProcess(pid); }

// Commands and actions pass here twice: first from the test, to be sent on or executed, then with
// their results, to be recorded. The issuer context tells the two passes of a command apart, the
// progress those of an action.
void ConcurrentTransportClient::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
    {
        if (command->getIssuerContext() == TO_BE_SENT)
        {
            // The mark is cleared before sending: a command coming back with it still set would be
            // sent on again instead of being recorded as answered.
            command->setIssuerContext(0);
            command->Send(ConcurrentTransportHost::instance().process->GetPid());
            return;
        }
        CommandReply reply{command->getAck(), command->getReplyCode(), {}};
        // All parameters are recorded, inputs too, so outputs[i] belongs to argument i.
        for (int32_t i = 0; i < command->paramCount(); ++i)
            reply.outputs.push_back(OutputText(*command, i));
        command->free();
        std::lock_guard<std::mutex> guard(mutex);
        replies.push_back(reply);
        return;
    }
    auto* action = signalCast<ConcurrentTransportAction>(signal);
    if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
    {
        // The action is not freed here, as it is still under way.
        action->execute();
        return;
    }
    if (action != nullptr)
    {
        // Everything is copied out because the action is freed below. Fields of other action kinds
        // keep their defaults: a home action leaves target empty and requesterPID at -1.
        ReturnedAction result;
        result.JobID = action->JobID;
        result.reply = action->getReply();
        result.errorEvent = action->getErrorEvent();
        result.ClientID = action->ClientID;
        for (const ActionTraceEntry& entry : action->traceList.entries())
            result.traceEntries.emplace_back(entry.resultCode, entry.eventNumber);
        if (auto* needle = signalCast<ConcurrTrnspAct_MoveToolNeedle>(action))
            result.needleResult = needle->Result;
        if (auto* valve = signalCast<ConcurrTrnspAct_ControlFractionValve>(action))
            result.valveCollectMode = valve->ValveCollectMode;
        if (auto* move = signalCast<ConcurrTrnspAct_MoveToPos>(action))
            result.target = move->Target.toString();
        if (auto* allocation = signalCast<ConcurrTrnspAct_Allocate>(action))
        {
            result.requesterPID = allocation->requesterPID;
            result.issuedHandle = allocation->issuedHandle;
            result.handleCount = allocation->handleCount;
            result.holderClientID = allocation->holderClientID;
        }
        std::lock_guard<std::mutex> guard(mutex);
        returned.push_back(result);
    }
    else if (auto* grant = signalCast<ConcurrTrnspAllocationGranted>(signal))
    {
        std::lock_guard<std::mutex> guard(mutex);
        grants.emplace_back(grant->ClientPID, grant->NotifyPID, grant->ClientID, grant->ECGroup, grant->handle);
    }
    // Reached by recorded actions, by grants and by signals of no interest here.
    signal->free();
}

// True means the notification was recorded and freed; on false the signal is left untouched to the
// caller.
bool ConcurrentTransportClient::consume(SigBase* signal)
{
    auto* notification = signalCast<ConcurrTrnspAsyncNotification>(signal);
    if (notification == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> guard(mutex);
        positions.push_back(notification->Position.toString());
    }
    signal->free();
    return true;
}

ReturnedAction ConcurrentTransportClient::Run(ConcurrentTransportAction* action)
{
    // The count is taken before sending, or a quick return would already be included and the wait
    // would miss it. With two results kept, before is 2 and the answer is returned[2]. This holds
    // for one outstanding action per client at a time.
    size_t before = 0;
    {
        std::lock_guard<std::mutex> guard(mutex);
        before = returned.size();
    }
    action->Send(pid);
    // The lock is held just for each look at the size, so the handler can add the result between
    // polls.
    auto count = [&] {
        std::lock_guard<std::mutex> guard(mutex);
        return returned.size();
    };
    EXPECT_TRUE(WaitUntil([&] { return count() > before; })) << "the action did not come back";
    std::lock_guard<std::mutex> guard(mutex);
    // After a timeout the test is marked failed but goes on, with a default result whose reply is
    // -1.
    return returned.size() > before ? returned[before] : ReturnedAction{};
}

CommandReply ConcurrentTransportClient::Command(TotabSignal* command)
{
    // Same scheme as in Run, with the list of replies.
    size_t before = 0;
    {
        std::lock_guard<std::mutex> guard(mutex);
        before = replies.size();
    }
    command->setIssuerContext(TO_BE_SENT);
    command->Send(pid);
    auto count = [&] {
        std::lock_guard<std::mutex> guard(mutex);
        return replies.size();
    };
    EXPECT_TRUE(WaitUntil([&] { return count() > before; })) << "the command was not answered";
    std::lock_guard<std::mutex> guard(mutex);
    return replies.size() > before ? replies[before] : CommandReply{};
}

std::vector<ConcurrTrnspAllocationGranted> ConcurrentTransportClient::Grants()
{
    std::lock_guard<std::mutex> guard(mutex);
    std::vector<ConcurrTrnspAllocationGranted> copies;
    for (const auto& grant : grants)
        copies.emplace_back(grant.ClientPID, grant.NotifyPID, grant.ClientID, grant.ECGroup, grant.handle);
    return copies;
}

std::vector<std::string> ConcurrentTransportClient::Positions()
{
    std::lock_guard<std::mutex> guard(mutex);
    return positions;
}

void RecordingValveDevice::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<SolenoidValveActionNotAborting>(getCurrentAction(channel));
    if (action != nullptr)
    {
        std::lock_guard<std::mutex> guard(mutex);
        jobs.push_back({action->getChannel(), action->getJob(), action->getValveNo()});
    }
    // Finished only after recording: the finish lets the waiting job go on, and a test reads
    // Jobs() as soon as its action is back.
    finishAction(reply.load(), channel);
}

std::vector<RecordingValveDevice::Job> RecordingValveDevice::Jobs()
{
    std::lock_guard<std::mutex> guard(mutex);
    return jobs;
}

// Also sets the reply back to 0, so a test chooses its reply after ResetDevice, not before.
void RecordingValveDevice::Clear()
{
    std::lock_guard<std::mutex> guard(mutex);
    jobs.clear();
    reply = 0;
}

ConcurrentTransportHost& ConcurrentTransportHost::instance()
{
    if (Slot() == nullptr)
        Slot() = new ConcurrentTransportHost();
    return *Slot();
}

// Does nothing when no test created a host. The cleared slot lets a later instance() make a new
// one.
void ConcurrentTransportHost::destroy()
{
    delete Slot();
    Slot() = nullptr;
}

void ConcurrentTransportHost::OnDevice(const std::function<void(DeviceConcurrentTransport&)>& work)
{
    std::string text;
    // The 0 returned by the lambda says only that the work ran; what the work finds it passes out
    // through its captures.
    const int result = BLDCDeviceCallSig::call(
        DeviceConcurrentTransport::instance(),
        [&](std::string&) {
            work(DeviceConcurrentTransport::instance());
            return 0;
        },
        text);
    EXPECT_EQ(0, result) << "the devices' host did not run the work within " << BLDCDeviceCallSig::WAIT_MS << " ms";
}

void ConcurrentTransportHost::ResetDevice()
{
    OnDevice([](DeviceConcurrentTransport& device) {
        // Emptied before the handle is removed, so that the removal finds no waiting request.
        device.waitList.clear();
        device.removeAllocationHandle(device.handles.empty() ? 0 : device.handles.front(), true);
        device.commandHandles.clear();
        device.commandClientKey = -1;
        device.positionReceivers.clear();
        device.clientIDs.clear();
        device.clientECGroups.clear();
        device.currentPosition = TransportPosState();
        device.zState = {};
        device.valveOpen = false;
        device.beamTranslation.reset();
        device.AbortHandlingCounter_Current = 0;
        device.AbortHandlingCounter_Handled = 0;
    });
    // Comes after the device reset, so valve jobs recorded up to then do not show up in the next
    // test's list.
    ConcurrentTransportHost::instance().valves->Clear();
}

// The block is declared after the four pointers, so they exist whenever its start function fills
// them.
ConcurrentTransportHost::ConcurrentTransportHost()
    : block("ConcurrentTransportTest", [this](InitSignal& init) {
          // The bed configuration keeps its rack objects in the block's object definitions; their
          // factory serves without a parser, so it takes no part in the block's phases.
          AppProcess::SetInitSignal(nullptr);
          core = std::make_unique<CoreConfiguration>("ConcurrentTransportCore");
          factory = std::make_unique<ObjectDefinitionFactory>(false);
          factory->Start();
          // Set again before the device process and the valve device start, since these do take
          // part in the phases.
          AppProcess::SetInitSignal(&init);
          process = std::make_unique<OpSeqDeviceProcess>("PelkoRobot", true, 25);
          process->addDevice(&DeviceConcurrentTransport::instance());
          process->addDevice(&DeviceConcurrentTransportAllocation::instance());
          process->addDevice(DeviceBedConfigMgr::getInstance());
          process->addDevice(DeviceRobotCalibration::getInstance());
          process->Start();
          valves = std::make_unique<RecordingValveDevice>();
          valves->start();
      })
{
    block.runPhases(6);
    // The block is a member of the robot's client groups and may raise events in them.
    EventController::registerGroupMember(block.id(), 0xFF);
    EventController::registerGroupSender(block.id(), 0xFF);
}

// The parts are released explicitly, inside the block and while it still exists; left to member
// destruction, the block would go first. The device process ends before the valve device its jobs
// use, and the factory before the core it was created after.
ConcurrentTransportHost::~ConcurrentTransportHost()
{
    block.run([&] {
        process.reset();
        valves.reset();
        factory.reset();
        core.reset();
        OpSeqDeviceSerial::destroyInstance();
        OpSeqDeviceParallel::destroyInstance();
    });
}
