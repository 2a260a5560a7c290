/*
 * Runs a process that hosts a list of devices and passes its signals on to them. Commands and list
 * requests are offered to the devices in the order they were added until one takes them, while
 * events and tag signals reach the whole list. Init, deinit and abort signals also go through the
 * list, and a device can hold up an init by postponing it. A shared list under one mutex serves
 * the state dump and decides when a block's locking device is destroyed.
 */
#include "OpSeqDeviceProcess.h"

#include "AbortSignal.h"
#include "BlockMap/BlockMap.h"
#include "Assertion.h"
#include "DeInitSignal.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OpSeqActionDumpState.h"
#include "OpSeqDeviceGeneric.h"
#include "OpSeqDeviceLocking.h"
#include "OpSeqDeviceLockingMaster.h"
#include "OpSeqDeviceParallel.h"
#include "OpSeqDeviceSerial.h"
#include "OpSeqDeviceWait.h"
#include "TagDataCmdSig.h"
#include "TagEventSig.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceFunction.h"

#include <algorithm>

namespace
{
TraceScope listScope("OpSeqDeviceProcess_ListSig");
TraceScope totabScope("OpSeqDeviceProcess_Totab");

// The reply of a command or list signal that no device took.
constexpr int32_t REPLY_NOT_HANDLED = 503;

const std::string asterisks(61, '*');

// Every device process of the program, in order of construction, and per block the number of device
// processes built with locking.
struct ProcessList
{
    Mutex mutex;
    std::vector<OpSeqDeviceProcess*> processes GUARDED_BY(mutex);
    BlockMap<int32_t> lockingProcesses GUARDED_BY(mutex);
};

ProcessList& processList()
{
    // A function-local static is built on first use, so it is ready even for a process constructed
    // during the static initialisation of another source file.
    static ProcessList list;
    return list;
}

int dumpStates(StringTokenizer&)
{
    OpSeqDeviceProcess::dumpAllProcesses();
    return TraceFunction::SUCCESS;
}

TraceFunction dumpStatesFunction(&dumpStates, "OpSeqDevicesDumpStates");

// A command that no device takes goes back refused.
void refuse(TotabSignal* signal)
{
    // Ack and code go in before ReturnToSender, which gives the signal away.
    signal->setAck(0);
    signal->setReplyCode(REPLY_NOT_HANDLED);
    signal->ReturnToSender();
}
}  // namespace

OpSeqDeviceProcess::OpSeqDeviceProcess(const char* name, bool withoutLocking, uint8_t priority)
    : AppProcess(name, priority, STACK_SIZE, 1), withoutLocking(withoutLocking)
{
    // Processes without locking are listed for the dump too, but take no part in the count per
    // block.
    ProcessList& list = processList();
    MutexLock<Mutex> lock(list.mutex);
    list.processes.push_back(this);
    if (withoutLocking)
        return;
    // The count belongs to the block of the calling process, so constructor and destructor have to
    // run in the same block for it to come back to zero.
    const int32_t block = OSUtil::GetCurrentBlock();
    if (list.lockingProcesses.Contains(block))
        ++list.lockingProcesses.Get(block);
    else
        list.lockingProcesses.Insert(block, 1);
    // Goes in ahead of the devices added after construction, so the locking device is the first to
    // be offered a command.
    addDevice(OpSeqDeviceLocking::instance());
    OpSeqDeviceLockingMaster* master = OpSeqDeviceLockingMaster::instance();
    // The first process that finds the master not yet added becomes its host. The list mutex,
    // still held here, keeps two constructors from both adding it.
    if (!master->hasDeviceBeenAdded())
    {
        addDevice(master);
        master->setDeviceHasBeenAdded();
    }
}

OpSeqDeviceProcess::~OpSeqDeviceProcess()
{
    // The thread goes first: nothing of this process runs while its devices are taken away.
    (void)OSUtil::KillProcess(GetPid());  // another process, no time limit: never false
    ProcessList& list = processList();
    MutexLock<Mutex> lock(list.mutex);
    list.processes.erase(std::remove(list.processes.begin(), list.processes.end(), this), list.processes.end());
    if (withoutLocking)
        return;
    OpSeqDeviceLockingMaster* master = OpSeqDeviceLockingMaster::instance();
    // Only the process that has the master in its own list makes it leave.
    if (std::find(devices.begin(), devices.end(), master) != devices.end())
        master->leaveHost();
    const int32_t block = OSUtil::GetCurrentBlock();
    // With two locking processes in a block the count goes 2, 1, 0: the first destructor leaves
    // the locking device to the other process, the second removes the entry and destroys the
    // device.
    if (list.lockingProcesses.Contains(block) && --list.lockingProcesses.Get(block) <= 0)
    {
        list.lockingProcesses.Remove(block);
        OpSeqDeviceLocking::destroyInstance();
    }
}

void OpSeqDeviceProcess::makeSequencingDevices()
{
    (void)OpSeqDeviceSerial::instance();
    (void)OpSeqDeviceParallel::instance();
    (void)OpSeqDeviceWait::instance();
}

void OpSeqDeviceProcess::destroySequencingDevices()
{
    // The reverse of the order in makeSequencingDevices.
    OpSeqDeviceWait::destroyInstance();
    OpSeqDeviceParallel::destroyInstance();
    OpSeqDeviceSerial::destroyInstance();
}

void OpSeqDeviceProcess::addDevice(OpSeqDeviceGeneric* device)
{
    devices.push_back(device);
}

void OpSeqDeviceProcess::sigHandler(SigBase* signal)
{
    // The first cast that fits decides the handler, and that branch also settles what becomes of
    // the signal: returned, passed on or freed.
    if (auto* pattern = signalCast<TimePatternSig>(signal))
        sigHandler(pattern);
    else if (auto* command = signalCast<TotabSignal>(signal))
        sigHandler(command);
    else if (auto* event = signalCast<EventSignal>(signal))
        distributeEvent(event);
    else if (auto* list = signalCast<ListSignal>(signal))
        sigHandler(list);
    else if (auto* dump = signalCast<OpSeqActionDumpState>(signal))
        sigHandler(dump);
    else if (auto* tagEvent = signalCast<TagEventSig>(signal))
    {
        // The devices share one signal object, which is freed once after the loop, so a device
        // must neither free it nor keep a pointer to it.
        for (OpSeqDeviceGeneric* device : devices)
            device->handleTagEventSig(tagEvent);
        signal->free();
    }
    else if (auto* tagData = signalCast<TagDataCmdSig>(signal))
    {
        for (OpSeqDeviceGeneric* device : devices)
            device->handleTagDataCmdSig(tagData);
        signal->free();
    }
    else
        handleSystemSignal(signal);
}

void OpSeqDeviceProcess::sigHandler(TimePatternSig* signal)
{
    TRACE_STREAM(totabScope, 1, "OpSeqDeviceProcess::sigHandler( TimePatternSig *) " << signal->getInstruction());
    // A pattern that is taken goes back at once; keepsTotabSignal is not asked here as it is in
    // offerToDevices.
    for (OpSeqDeviceGeneric* device : devices)
        if (device->handleTimePatternSig(signal))
        {
            signal->ReturnToSender();
            return;
        }
    PANIC(("OpSeqDeviceProcess - unhandled TimePatternSig: " + signal->getInstruction()).c_str());
    // Follows the panic so that the sender still gets its signal back, with ack 0 and code 503.
    refuse(signal);
}

void OpSeqDeviceProcess::sigHandler(TotabSignal* signal)
{
    TRACE_STREAM(totabScope, 1, "OpSeqDeviceProcess::sigHandler( TotabSignal *) " << signal->getInstruction());
    if (offerToDevices(signal))
        return;
    PANIC(("OpSeqDeviceProcess - unhandled Totab: " + signal->getInstruction()).c_str());
    refuse(signal);
}

bool OpSeqDeviceProcess::offerToDevices(TotabSignal* signal)
{
    for (OpSeqDeviceGeneric* device : devices)
        if (device->handleTotabSignal(signal))
        {
            // A device that keeps the signal has to return it itself later; returning it here as
            // well would give it back twice.
            if (!device->keepsTotabSignal())
                signal->ReturnToSender();
            return true;
        }
    return false;
}

void OpSeqDeviceProcess::sigHandler(ListSignal* signal)
{
    TRACE_STREAM(listScope, 1, "OpSeqDeviceProcess::sigHandler( ListSignal *) " << signal->getKeyword());
    // A list signal that is taken is not returned here, unlike a command: its way back is up to
    // the device that took it.
    for (OpSeqDeviceGeneric* device : devices)
        if (device->handleListSignal(signal))
            return;
    PANIC(("OpSeqDeviceProcess - unhandled ListSignal: " + signal->getKeyword()).c_str());
    // The requester gets its request back without lines rather than waiting for ever.
    signal->returnToRequester();
}

void OpSeqDeviceProcess::distributeEvent(EventSignal* signal)
{
    for (OpSeqDeviceGeneric* device : devices)
        device->handleEvent(signal);
    signal->free();
}

void OpSeqDeviceProcess::sigHandler(OpSeqActionDumpState* signal)
{
    TRACE_FORCE_STREAM(asterisks);
    TRACE_FORCE_STREAM("PROCESS: " << GetName());
    TRACE_FORCE_STREAM(asterisks);
    for (OpSeqDeviceGeneric* device : devices)
        device->dumpState();
    TRACE_FORCE_STREAM(asterisks);
    // This return is what ends the synchronous wait in dumpAllProcesses, so it comes after the
    // last line of the dump.
    signal->ReturnToSender();
}

void OpSeqDeviceProcess::DefaultAbortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
        for (OpSeqDeviceGeneric* device : devices)
            device->abortStart();
    else if (signalCast<AbortDone>(signal) != nullptr)
        for (OpSeqDeviceGeneric* device : devices)
            device->abortDone();
    // The devices have been told by now. Without locking the signal is finalized here; with
    // locking it is handed to the locking device instead and must not be finalized here too.
    if (withoutLocking)
        signal->Finalize();
    else
        OpSeqDeviceLocking::instance()->HandleAbortSignal(signal);
}

void OpSeqDeviceProcess::DefaultInitHandler(InitSignal* signal)
{
    // The whole list gets its call for this phase before the postponed pass starts. A phase
    // outside 1 to 6 calls no device but still runs the pass.
    for (OpSeqDeviceGeneric* device : devices)
    {
        switch (signal->getPhase())
        {
        case 1:
            device->initPhase1(signal);
            break;
        case 2:
            device->initPhase2(signal);
            break;
        case 3:
            device->initPhase3(signal);
            break;
        case 4:
            device->initPhase4(signal);
            break;
        case 5:
            device->initPhase5(signal);
            break;
        case 6:
            device->initPhase6(signal);
            break;
        default:
            break;
        }
    }
    // Kept in a member because the pass may stop at a device and be resumed later by
    // continuePostPonedInit.
    pendingInit = signal;
    runPostponedInitPass();
}

void OpSeqDeviceProcess::runPostponedInitPass()
{
    // With three devices of which the second postpones, a pass starting at 0 stops with
    // nextInitDevice at 1. continuePostPonedInit then makes it 2, the third device is asked, and
    // only after that does AppProcess get the signal.
    while (nextInitDevice < devices.size())
    {
        OpSeqDeviceGeneric* device = devices[nextInitDevice];
        if (device->postponeInit(pendingInit))
        {
            device->setPostponedInitHost(this);
            return;
        }
        ++nextInitDevice;
    }
    InitSignal* signal = pendingInit;
    // Cleared before the signal is handed on, so a late continuePostPonedInit meets null and
    // panics instead of passing the same signal on twice.
    pendingInit = nullptr;
    AppProcess::DefaultInitHandler(signal);
}

void OpSeqDeviceProcess::continuePostPonedInit()
{
    if (pendingInit == nullptr)
    {
        PANIC("continuePostPonedInit not allowed");
        return;
    }
    // Steps past the device that postponed, which would otherwise be asked again.
    ++nextInitDevice;
    runPostponedInitPass();
}

void OpSeqDeviceProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    // Same device order as for init, but a device has no means here to postpone the phase.
    for (OpSeqDeviceGeneric* device : devices)
    {
        switch (signal->getPhase())
        {
        case 1:
            device->deinitPhase1(signal);
            break;
        case 2:
            device->deinitPhase2(signal);
            break;
        case 3:
            device->deinitPhase3(signal);
            break;
        case 4:
            device->deinitPhase4(signal);
            break;
        case 5:
            device->deinitPhase5(signal);
            break;
        case 6:
            device->deinitPhase6(signal);
            break;
        default:
            break;
        }
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void OpSeqDeviceProcess::dumpAllProcesses()
{
    // Pids and names, not the objects: a process may go while the dumps run.
    std::vector<std::pair<int32_t, std::string>> copy;
    {
        ProcessList& list = processList();
        // The lock ends with this inner scope, before the first synchronous send, so a slow
        // process cannot hold up constructors and destructors for DUMP_TIMEOUT_MS.
        MutexLock<Mutex> lock(list.mutex);
        for (OpSeqDeviceProcess* process : list.processes)
            copy.emplace_back(process->GetPid(), process->GetName());
    }
    for (const auto& [pid, name] : copy)
    {
        SigBase* dump = new OpSeqActionDumpState();
        // The dump may be freed only once it has come back; after any other result the receiving
        // process may still hold it.
        if (OSUtil::SendSynchronousSignal(dump, pid, nullptr, DUMP_TIMEOUT_MS) == OSUtil::SYNC_RETURNED)
            dump->free();
        else
            TRACE_FORCE_STREAM("OpSeqDevicesDumpStates: no answer from " << name);
    }
}
