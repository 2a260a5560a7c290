/*
 * Runs the jobs of the shared transport and decides which client may use it. Access is a list of
 * handles held by one client at a time; a job without a valid handle can get a temporary one
 * through ensureAccess, and closeJob gives it back. doAction passes the current job to its handler
 * and is entered again when a sub-action returns. finishAction closes the job, catches up on an
 * abort and then calls the base class. Positions reported by DeviceTransport arrive in
 * receiveSignal and go on to the registered receivers.
 */
#include "DeviceConcurrentTransport.h"

#include "BLDCDeviceCallSig.h"
#include "ConcurrTrnspAct_CalibCmd.h"
#include "ConcurrTrnspAct_ClientConfig.h"
#include "ConcurrTrnspAct_ControlFractionValve.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "ConcurrTrnspAct_MoveToolNeedle.h"
#include "ConcurrTrnspAllocationGranted.h"
#include "ConcurrTrnspAsyncNotification.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceConcurrentTransportTrace.h"
#include "DeviceTransport.h"
#include "DeviceTransportAsyncNotification.h"
#include "DiagBuffer.h"
#include "OSUtilProcessInfo.h"
#include "PhysPosXYZ.h"
#include "RCP.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordinateTranslation_Base.h"
#include "SolenoidValveActionNotAborting.h"
#include "SolenoidValveDeviceNotAborting.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <atomic>
#include <sstream>

namespace
{
// The fraction-collector valve: valve 1 of the valve device 1.
constexpr int32_t FC_VALVE_DEVICE = 1;
constexpr uint8_t FC_VALVE = 1;

// Handles are never reused: one program-wide counter, first 1000.
int32_t NextHandle()
{
    // Starts above 0, because 0 stands for no handle in this class. fetch_add returns the old
    // value, so the calls give 1000, 1001, 1002; relaxed order is enough for a plain counter.
    static std::atomic<int32_t> counter{1000};
    return counter.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

DeviceConcurrentTransport& DeviceConcurrentTransport::instance()
{
    static DeviceConcurrentTransport device;
    return device;
}

DeviceConcurrentTransport::DeviceConcurrentTransport() : OpSeqDeviceGeneric(false, 1, DEVICE_NAME, false, true) {}

DeviceConcurrentTransport::~DeviceConcurrentTransport() = default;

// Returns the name registered for a client and registers one if the key is new. Key 57 with an
// empty name is entered as C57; a later call with name A returns C57 without overwrite and A with
// it. Overwriting with an empty name puts C57 back.
std::string DeviceConcurrentTransport::queryAndRegisterClientID(int32_t clientKey, const std::string& givenId,
                                                                bool overwrite)
{
    std::ostringstream text;
    text << "DeviceConcurrentTransport::queryAndRegisterClientID()\n"
         << " Query registration of ClientPID=" << clientKey << ":\n";
    const std::string id = givenId.empty() ? "C" + std::to_string(clientKey) : givenId;
    auto found = clientIDs.find(clientKey);
    if (found == clientIDs.end())
    {
        text << "New registration:\n";
        found = clientIDs.emplace(clientKey, id).first;
    }
    else if (overwrite)
    {
        text << " CLIENT REGISTRATION OVERWRITTEN.\n";
        found->second = id;
    }
    text << " ClientID=" << found->second << ". ";
    TRACE_STREAM(deviceConcurrentTransportTrace, 2, text.str());
    return found->second;
}

// Works like queryAndRegisterClientID, with 0 in the role of the empty name: it selects
// DEFAULT_EC_GROUP. Passing 0 without overwrite reads the group and creates a default entry if
// needed.
int32_t DeviceConcurrentTransport::queryAndRegisterClientECGroup(int32_t clientKey, int32_t givenGroup,
                                                                 bool overwrite)
{
    std::ostringstream text;
    text << "DeviceConcurrentTransport::queryAndRegisterClientECGroup()\n"
         << " Query registration of ClientPID=" << clientKey << ":\n";
    const int32_t group = givenGroup == 0 ? DEFAULT_EC_GROUP : givenGroup;
    auto found = clientECGroups.find(clientKey);
    if (found == clientECGroups.end())
    {
        text << "New registration:\n";
        found = clientECGroups.emplace(clientKey, group).first;
    }
    else if (overwrite)
    {
        text << " CLIENT REGISTRATION OVERWRITTEN.\n";
        found->second = group;
    }
    text << " ECGroup=" << found->second << ". ";
    TRACE_STREAM(deviceConcurrentTransportTrace, 2, text.str());
    return found->second;
}

// Gives the key under which a command's sender is registered and holds handles. Internal and
// analysis senders are keyed by the block of their PID, so senders from one block count as the
// same client; otherwise the PID is the key. jobClientConfig shifts its keys in the same way, so
// both must change together.
int32_t DeviceConcurrentTransport::clientKey(const TotabSignal& command)
{
    if (command.isInternal())
        return ConcurrTrnspAct_ClientConfig::SEQUENCER_KEY - OSUtil::GetBlockOfPid(command.getSender());
    if (command.isFromAnalysis())
        return ConcurrTrnspAct_ClientConfig::ANALYSIS_KEY - OSUtil::GetBlockOfPid(command.getSender());
    return command.getSender();
}

// Reply 0 becomes ack 1, any other reply ack 0. The command goes back to its sender in the last
// step, so callers must fill in its other values first and not touch it afterwards.
void DeviceConcurrentTransport::answerCommand(TotabSignal* command, int32_t reply)
{
    command->setAck(reply == 0 ? 1 : 0);
    command->setReplyCode(reply);
    command->ReturnToSender();
}

// Gives the client one more handle, or returns an error and leaves handle at 0. A free transport
// goes to whoever asks; once it is held, only the holder gets further handles, up to MAX_HANDLES.
// Another client gets PELKO_ROBOT_ALLOCATION_FAILED, the holder at its limit
// PELKO_ROBOT_ALLOCATION_LIMIT.
int32_t DeviceConcurrentTransport::allocateAndIssueHandle(int32_t clientKey, int32_t& handle)
{
    TRACE_STREAM(deviceConcurrentTransportTrace, 2, "DeviceConcurrentTransport::allocateAndIssueHandle()");
    handle = 0;
    if (!handles.empty())
    {
        if (clientKey != holderPID)
            return PELKO_ROBOT_ALLOCATION_FAILED;
        if (handles.size() >= MAX_HANDLES)
            return PELKO_ROBOT_ALLOCATION_LIMIT;
    }
    handle = NextHandle();
    handles.push_back(handle);
    // Only the first handle sets the holder fields; they stay until removeAllocationHandle finds
    // the list empty.
    if (handles.size() == 1)
    {
        holderPID = clientKey;
        holderClientID = queryAndRegisterClientID(clientKey, "", false);
        holderECGroup = queryAndRegisterClientECGroup(clientKey, 0, false);
        TRACE_STREAM(deviceConcurrentTransportTrace, 2,
                     " New allocated for client= " << holderClientID << ", issued handle=" << handle);
    }
    else
        TRACE_STREAM(deviceConcurrentTransportTrace, 2,
                     " Already allocated for client= " << holderClientID << ", issued handle=" << handle);
    return 0;
}

// Takes back one handle, or all with removeAll, and returns false for 0 or an unlisted handle.
// Even removeAll needs one valid handle. With 1000 and 1001 issued, removing 1001 keeps the
// holder; removing 1000 as well frees the transport and passes it to the next waiting client.
bool DeviceConcurrentTransport::removeAllocationHandle(int32_t handle, bool removeAll)
{
    TRACE_STREAM(deviceConcurrentTransportTrace, 2, "DeviceConcurrentTransport::removeAllocationHandle()");
    if (handle == 0)
        return false;
    const auto found = std::find(handles.begin(), handles.end(), handle);
    if (found == handles.end())
    {
        TRACE_STREAM(deviceConcurrentTransportTrace, 2,
                     " Client=" << holderClientID << ", CAN'T REMOVE HANDLE=" << handle);
        return false;
    }
    TRACE_STREAM(deviceConcurrentTransportTrace, 2, " Client=" << holderClientID << ", removed handle=" << handle);
    handles.erase(found);
    if (removeAll)
    {
        handles.clear();
        TRACE_STREAM(deviceConcurrentTransportTrace, 2, " Client=" << holderClientID << ", removed all handles.");
    }
    if (handles.empty())
    {
        // The holder is cleared before the wait list is served, since the allocation below enters
        // the new holder in these fields.
        holderPID = -1;
        holderClientID = NOT_ALLOCATED;
        holderECGroup = DEFAULT_EC_GROUP;
        TRACE_STREAM(deviceConcurrentTransportTrace, 2, " Finally deallocated client.");
        if (!waitList.empty())
        {
            SignalHandle<ConcurrTrnspAllocationGranted> waiting = std::move(waitList.front());
            waitList.pop_front();
            TRACE_STREAM(deviceConcurrentTransportTrace, 2,
                         " Pop waiting client=" << waiting->ClientID << "from wait list, allocate.");
            // Cannot be refused here: the list is empty, so the client becomes holder and its
            // handle is written straight into the signal it will receive.
            allocateAndIssueHandle(waiting->ClientPID, waiting->handle);
            const int32_t notifyPid = waiting->NotifyPID;
            waiting.release()->Send(notifyPid);
        }
    }
    return true;
}

bool DeviceConcurrentTransport::hasHandle(int32_t handle) const
{
    return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

// Checks that a job may use the transport. A listed handle is enough, whoever presents it; for 0
// or an expired handle a new one is requested under clientKey. If the holder of 1000 sends a job
// with handle 0, it gets 1001 as temporary handle, and closeJob later removes 1001 while 1000
// stays.
bool DeviceConcurrentTransport::ensureAccess(int32_t clientKey, int32_t& handle, int32_t& temporaryHandle)
{
    if (hasHandle(handle))
        return true;
    int32_t issued = 0;
    if (allocateAndIssueHandle(clientKey, issued) != 0)
        return false;
    handle = issued;
    temporaryHandle = issued;
    return true;
}

bool DeviceConcurrentTransport::ensureAccess(ConcurrentTransportAction& action)
{
    return ensureAccess(action.clientKey(), action.handle, action.temporaryHandle);
}

// Returns the newest handle the client obtained by command. Another client or an empty stack
// yields 0, which removeAllocationHandle rejects.
int32_t DeviceConcurrentTransport::commandHandle(int32_t clientKey) const
{
    if (clientKey != commandClientKey || commandHandles.empty())
        return 0;
    return commandHandles.back();
}

void DeviceConcurrentTransport::pushCommandHandle(int32_t clientKey, int32_t handle)
{
    // The client's key is entered with the first handle and goes back to -1 in popCommandHandle
    // when the last one is gone.
    if (commandHandles.empty())
        commandClientKey = clientKey;
    commandHandles.push_back(handle);
}

void DeviceConcurrentTransport::popCommandHandle(bool resetAll)
{
    if (resetAll)
        commandHandles.clear();
    else if (!commandHandles.empty())
        commandHandles.pop_back();
    if (commandHandles.empty())
        commandClientKey = -1;
}

// Takes ownership of the request. Entries join at the back and removeAllocationHandle serves the
// front, so clients get access in the order they were queued.
void DeviceConcurrentTransport::appendToWaitList(ConcurrTrnspAllocationGranted* request)
{
    waitList.emplace_back(request);
}

// A job with a valid handle runs under the holder's name, whoever sent it. Without one, the sender
// is registered with default values in both maps, unless it already has entries there.
void DeviceConcurrentTransport::stampClientID(ConcurrentTransportAction& action)
{
    if (hasHandle(action.handle))
    {
        action.ClientID = holderClientID;
        return;
    }
    action.ClientID = queryAndRegisterClientID(action.clientKey(), "", false);
    queryAndRegisterClientECGroup(action.clientKey(), 0, false);
}

// Works on a copy, so the caller's position keeps its alias. The waste range includes both its
// ends, and states that are no alias pass unchanged.
TransportPosState DeviceConcurrentTransport::remapTarget(const TransportPosState& position)
{
    TransportPosState remapped = position;
    if (remapped.PosState == TransportPosState::HOME_ALIAS)
        remapped.PosState = TransportPosState::HOME;
    else if (remapped.PosState >= TransportPosState::WASTE_ALIAS_FIRST &&
             remapped.PosState <= TransportPosState::WASTE_ALIAS_LAST)
        remapped.PosState = TransportPosState::WASTE;
    return remapped;
}

// The byte excludes one tool: 2 shuts out the needle, 1 the fraction valve. Other values admit
// both, and other tools pass whatever the byte is.
bool DeviceConcurrentTransport::accessMatches(uint8_t accessByte, int32_t tool)
{
    if (tool == TransportPosState::TOOL_NEEDLE)
        return accessByte != 2;
    if (tool == TransportPosState::TOOL_FCVALVE)
        return accessByte != 1;
    return true;
}

// An open valve is accepted only for the state LOCATION; for the others it has to be closed.
bool DeviceConcurrentTransport::toolStateMatches(int32_t posState, bool valveOpen)
{
    return posState == TransportPosState::LOCATION || !valveOpen;
}

void DeviceConcurrentTransport::broadcastPosition(const TransportPosState& position, SigConsumer* except)
{
    for (const auto& [pid, receiver] : positionReceivers)
    {
        if (receiver == except)
            continue;
        auto* notification = new ConcurrTrnspAsyncNotification(position);
        notification->setConsumer(receiver);
        notification->Send(pid);
    }
}

// Adds one line per job to the diagnosis buffer, which exists only from initPhase2 to
// deinitPhase5; outside that time nothing is logged. The reply must be set before the call. Job 7
// with reply 0 gives a line with #7 and RA 0, with reply 5 it has RE 5.
void DeviceConcurrentTransport::logJob(ConcurrentTransportAction& action)
{
    if (!jobLog)
        return;
    const int32_t reply = action.getReply();
    const std::string line = "#" + std::to_string(action.JobID) + "," + action.name() + "," +
                             (reply != 0 ? "RE " : "RA ") + std::to_string(reply) + "," + action.printParams("") +
                             ",";
    // The line is passed as an argument, not as the format, so a percent sign in the parameters is
    // not interpreted.
    jobLog->enter("%s", line.c_str());
}

std::string DeviceConcurrentTransport::allocationStateText() const
{
    std::string text = "DeviceConcurrentTransport: Allocation-state:\n Client=" + holderClientID +
                       ", Allocation handles=[ ";
    for (int32_t handle : handles)
        text += std::to_string(handle) + ", ";
    return text + " ]";
}

std::string DeviceConcurrentTransport::clientConfigText() const
{
    std::string text = "DeviceConcurrentTransport: Client-config:\n";
    for (const auto& [key, id] : clientIDs)
    {
        const auto group = clientECGroups.find(key);
        text += " Client PID=" + std::to_string(key) + ", Client ID=" + id + ", ECGroup=" +
                std::to_string(group != clientECGroups.end() ? group->second : DEFAULT_EC_GROUP) + "\n";
    }
    return text;
}

std::string DeviceConcurrentTransport::transportStateText() const
{
    auto machinePos = [](const std::array<double, 3>& position) {
        std::ostringstream text;
        text << position[0] << "," << position[1] << "," << position[2];
        return text.str();
    };
    std::ostringstream text;
    text << "DeviceConcurrentTransport: Transport-state:\n"
         << " Position target= (" << targetPosition.toString() << ")\n"
         << " Position current=(" << currentPosition.toString() << ")\n"
         << " Position last=   (" << lastPosition.toString() << ")\n"
         << "  VesselStateInfo=" << vesselState.toString() << "\n"
         << " Needle: StateOK=" << zState.StateOK << ", StateRetracted=" << zState.StateRetracted
         << ", Z-Pos Target=" << zState.target << ", Z-Pos Current=" << zState.current
         << ", Z-Pos Top=" << zState.top << ", Z-Pos Bottom=" << zState.bottom
         << ", Z-Pos Retracted=" << zState.retracted << "\n"
         << " FCValve: Valve to collect=" << valveOpen << "\n"
         << " Machine Pos: Nom=" << machinePos(nominalMachinePos) << "\n"
         << " Machine Pos: Act=" << machinePos(actualMachinePos);
    return text.str();
}

void DeviceConcurrentTransport::initPhase2(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase2(signal);
    jobLog = std::make_unique<DiagBuffer>("TRANSPACT", "%s", 0, 40, 0, 4);
    // From here on, position notifications can reach receiveSignal, which keeps currentPosition up
    // to date.
    DeviceTransport::instance().subscribe(getHostPid(), this);
}

void DeviceConcurrentTransport::initPhase3(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase3(signal);
    executeActionToSelf(new ConcurrTrnspAct_ClientConfig(getHostPid(), OWN_CLIENT_ID, 0));
}

void DeviceConcurrentTransport::initPhase6(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase6(signal);
    adoptHomeDestination(DeviceBedConfigMgr::getInstance()->copyHomeTRURC());
}

// The home address is turned into coordinates through the position of its vessel. If the vessel
// query fails, the home destination of DeviceTransport stays as it was.
void DeviceConcurrentTransport::adoptHomeDestination(const ODF_LocationAddress& home)
{
    VesselStateInfo homeVessel;
    if (DeviceBedConfigMgr::getInstance()->directQueryVesselState(home, homeVessel) != 0)
        return;
    DeviceTransport::instance().setHomeDestination(
        RobotCoordTrans_Needle(PhysPosXYZ(homeVessel.content.position), RCP()), CTALP(home, "Home Pos Default", 0));
}

void DeviceConcurrentTransport::deinitPhase5(DeInitSignal* signal)
{
    OpSeqDeviceGeneric::deinitPhase5(signal);
    jobLog.reset();
}

void DeviceConcurrentTransport::deinitPhase6(DeInitSignal* signal)
{
    OpSeqDeviceGeneric::deinitPhase6(signal);
    // Clients still waiting are dropped without a grant.
    waitList.clear();
}

void DeviceConcurrentTransport::handleEvent(EventSignal*) {}

// Counts the abort and requests the valve to close at once. The count stays ahead of
// AbortHandlingCounter_Handled until trailingAbort runs, from abortDone or from a finishing job.
void DeviceConcurrentTransport::abortStart()
{
    OpSeqDeviceGeneric::abortStart();
    ++AbortHandlingCounter_Current;
    TRACE_STREAM(deviceConcurrentTransportTrace, 1,
                 "DeviceConcurrentTransport::emergencyAbort(): AbortHandlingCounter_Current="
                     << AbortHandlingCounter_Current << "\n ==> Execute emergency abort actions:\n     ==> Close FC-Valve...");
    closeValveDirectly();
}

void DeviceConcurrentTransport::abortDone()
{
    OpSeqDeviceGeneric::abortDone();
    trailingAbort();
}

void DeviceConcurrentTransport::closeValveDirectly()
{
    // Its return is freed by the device, not taken for a sub-action of the running job.
    if (!SolenoidValveDeviceNotAborting::exists())
        TRACE_STREAM(deviceConcurrentTransportTrace, 1, getName() << ": no valve device to close the valve");
    else
        executeActionToSelf(
        new SolenoidValveActionNotAborting(FC_VALVE_DEVICE, SolenoidValveActionNotAborting::JOB_CLOSE, FC_VALVE));
    // Set without waiting for the valve's answer, so this is the commanded state. If a valve job
    // already under way then reports that it opened the valve, valveSwitched sets the flag again
    // and trailingAbort has to close once more.
    valveOpen = false;
}

// Follows up on aborts not yet handled, several at once if need be. With Current 1 and Handled 0
// it closes a valve that opened after abortStart and sets Handled to 1; the next call finds 1 and
// 1 and only traces.
void DeviceConcurrentTransport::trailingAbort()
{
    std::ostringstream text;
    text << "DeviceConcurrentTransport::trailingAbort(): AbortHandlingCounter_Current=" << AbortHandlingCounter_Current
         << ", AbortHandlingCounter_Handled=" << AbortHandlingCounter_Handled << "\n";
    if (AbortHandlingCounter_Current > AbortHandlingCounter_Handled)
    {
        text << " ==> Execute trailing abort operations:\n";
        if (valveOpen)
        {
            text << "     ==> Close FC-Valve...";
            closeValveDirectly();
        }
        else
            text << "     [ FC-Valve already closed. ]";
        AbortHandlingCounter_Handled = AbortHandlingCounter_Current;
    }
    else
        text << " [ No abort/trailing abort was already handled. ]";
    TRACE_STREAM(deviceConcurrentTransportTrace, 1, text.str());
}

// Entered at the start of a job and again after a sub-action returns; the handlers tell the two
// apart by the channel's state. A channel without an action is ignored.
void DeviceConcurrentTransport::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<ConcurrentTransportAction>(getCurrentAction(channel));
    if (action == nullptr)
    {
        if (getCurrentAction(channel) != nullptr)
            PANIC("unknown action");
        return;
    }
    auto* config = signalCast<ConcurrTrnspAct_ClientConfig>(action);
    if (action->fresh)
    {
        // The fresh flag makes this a one-time step although doAction runs repeatedly. A
        // configuration job is left out because jobClientConfig registers its client itself.
        if (config == nullptr)
            stampClientID(*action);
        action->fresh = false;
    }
    if (getState(channel) == 0)
        TRACE_STREAM(deviceConcurrentTransportTrace, 1,
                     getName() << "::doAction: " << action->name() << ", JobID=" << action->JobID << ":");
    if (auto* valve = signalCast<ConcurrTrnspAct_ControlFractionValve>(action))
    {
        jobValve(*valve, channel);
        return;
    }
    if (auto* needle = signalCast<ConcurrTrnspAct_MoveToolNeedle>(action))
    {
        jobNeedle(*needle, channel);
        return;
    }
    if (auto* move = signalCast<ConcurrTrnspAct_MoveToPos>(action))
    {
        jobMoveToPos(*move, channel);
        return;
    }
    if (auto* calib = signalCast<ConcurrTrnspAct_CalibCmd>(action))
    {
        jobCalib(*calib, channel);
        return;
    }
    if (config != nullptr)
    {
        jobClientConfig(*config, channel);
        return;
    }
    switch (action->Kind)
    {
    case ConcurrentTransportAction::KIND_HOME:
        jobHome(*action, channel);
        return;
    case ConcurrentTransportAction::KIND_INIT:
        jobInit(*action, channel);
        return;
    default:
        PANIC("unknown action");
        return;
    }
}

// In state 0 the request is checked and a valve sub-action started; in any other state
// valveSwitched evaluates its return. A query is answered from valveOpen, without access check or
// valve device.
void DeviceConcurrentTransport::jobValve(ConcurrTrnspAct_ControlFractionValve& action, uint32_t channel)
{
    if (getState(channel) != 0)
    {
        valveSwitched(action, channel);
        return;
    }
    if (!action.SetNotQuery)
    {
        action.ValveCollectMode = valveOpen;
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    }
    // Stopping the collection needs no access: it only closes the valve.
    if (!ensureAccess(action) && action.ValveCollectMode)
    {
        // Reached only for opening. For closing, ensureAccess is tried too and may issue a
        // temporary handle, but a refusal is ignored.
        fail(PELKO_ROBOT_ACCESS_DENIED, PELKO_ROBOT_ACCESS_DENIED, channel);
        return;
    }
    if (currentPosition.Tool != TransportPosState::TOOL_FCVALVE)
    {
        fail(PELKO_ROBOT_INVALID_TOOL, PELKO_ROBOT_INVALID_TOOL, channel);
        return;
    }
    TRACE_STREAM(deviceConcurrentTransportTrace, 1, " FC-valve to collect=" << action.ValveCollectMode);
    if (!SolenoidValveDeviceNotAborting::exists())
    {
        finishNotAvailable(channel);
        return;
    }
    executeSubAction(new SolenoidValveActionNotAborting(FC_VALVE_DEVICE,
                                                        action.ValveCollectMode ? SolenoidValveActionNotAborting::JOB_OPEN
                                                                                : SolenoidValveActionNotAborting::JOB_CLOSE,
                                                        FC_VALVE),
                     channel);
}

void DeviceConcurrentTransport::valveSwitched(ConcurrTrnspAct_ControlFractionValve& action, uint32_t channel)
{
    // A valve that did not switch keeps the state it had: the job answers the valve's failure.
    OpSeqAction* valve = getReturnedAction(channel);
    const int32_t reply = valve != nullptr ? valve->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
    if (reply != OpSeqAction::RA_DONE)
    {
        action.ValveCollectMode = valveOpen;
        finishAction(reply, channel);
        return;
    }
    // Must come before finishAction, whose trailingAbort reads valveOpen to close a valve that
    // opened during an abort.
    valveOpen = action.ValveCollectMode;
    finishAction(OpSeqAction::RA_DONE, channel);
}

void DeviceConcurrentTransport::finishNotAvailable(uint32_t channel)
{
    // Some programs have no valve device: the job fails without switching anything.
    TRACE_STREAM(deviceConcurrentTransportTrace, 1, getName() << ": job not available in this build");
    finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
}

void DeviceConcurrentTransport::jobClientConfig(ConcurrTrnspAct_ClientConfig& action, uint32_t channel)
{
    int32_t key = action.ClientPID;
    // These two keys stand for a whole kind of client; subtracting the sender's block gives the
    // key that clientKey computes for that block's commands.
    if (key == ConcurrTrnspAct_ClientConfig::SEQUENCER_KEY || key == ConcurrTrnspAct_ClientConfig::ANALYSIS_KEY)
        key -= OSUtil::GetBlockOfPid(action.getSender());
    queryAndRegisterClientID(key, action.RegisteredID, true);
    queryAndRegisterClientECGroup(key, action.ECGroup, true);
    finishAction(OpSeqAction::RA_DONE, channel);
}

void DeviceConcurrentTransport::fail(int32_t reply, int32_t event, uint32_t channel)
{
    if (OpSeqAction* action = getCurrentAction(channel))
        action->setErrorEvent(event);
    finishAction(reply, channel);
}

// The order matters: closeJob answers the command and returns the temporary handle, trailingAbort
// then closes a valve left open by an abort, and the base class comes last because the action is
// read until then.
void DeviceConcurrentTransport::finishAction(int32_t resultCode, uint32_t channel)
{
    TRACE_STREAM(deviceConcurrentTransportTrace, 1,
                 "DeviceConcurrentTransport::finishAction()\n" << transportStateText());
    auto* action = signalCast<ConcurrentTransportAction>(getCurrentAction(channel));
    if (action != nullptr)
    {
        closeJob(*action, resultCode);
        trailingAbort();
        const std::string entries = action->traceList.toText();
        if (!entries.empty())
            TRACE_STREAM(deviceConcurrentTransportTrace, 1, entries);
    }
    OpSeqDeviceGeneric::finishAction(resultCode, channel);
}

void DeviceConcurrentTransport::refuseRequest(OpSeqAction* action, int32_t resultCode)
{
    // Closes the job here too, so that a command behind a refused request is answered and the
    // refusal logged.
    if (auto* job = signalCast<ConcurrentTransportAction>(action))
        closeJob(*job, resultCode);
    OpSeqDeviceGeneric::refuseRequest(action, resultCode);
}

void DeviceConcurrentTransport::closeJob(ConcurrentTransportAction& action, int32_t resultCode)
{
    action.setReply(resultCode);
    logJob(action);
    TRACE_STREAM(deviceConcurrentTransportTrace, 1,
                 "Finished: JobID=" << action.JobID << ", Reply=" << resultCode << ", " << action.getResultText());
    if (TotabSignal* command = action.takeCommand())
    {
        // A calibration test returns two results in slots 4 and 5; they must be in place before
        // answerCommand sends the command back.
        if (auto* calib = signalCast<ConcurrTrnspAct_CalibCmd>(&action);
            calib != nullptr && command->getToken() == TOKEN_CALIB_TEST)
        {
            command->setInt(calib->CalibTranslationUpdateResult, 4, 0);
            command->setInt(calib->Hit ? 1 : 0, 5, 0);
        }
        answerCommand(command, resultCode);
    }
    // Freeing the last handle can hand the transport to a waiting client right away, so this
    // follows the answer. A handle of 0 is ignored.
    removeAllocationHandle(action.temporaryHandle, false);
}

void DeviceConcurrentTransport::receiveSignal(SigBase* signal)
{
    if (auto* registration = signalCast<ConcurrTrnspAsyncNotification>(signal))
    {
        // There is no check for duplicates: a receiver that registers twice gets each later
        // position twice.
        positionReceivers.emplace_back(registration->ReceiverPID, registration->Receiver);
        signal->free();
        return;
    }
    if (auto* notification = signalCast<DeviceTransportAsyncNotification>(signal))
    {
        // The record is converted and traced before signal->free(), after which notification must
        // not be used.
        currentPosition = positionFromDTSR(notification->record);
        TRACE_STREAM(deviceConcurrentTransportTrace, 1,
                     getName() << ": async notification from DeviceTransport:\n DTSR=(" << notification->record.toString()
                               << ")\n CTALP_Current=(" << currentPosition.toString() << ")");
        broadcastPosition(currentPosition, nullptr);
        signal->free();
        return;
    }
    if (BLDCDeviceCallSig::receiveOnHost(signal))
        return;
    OpSeqDeviceGeneric::receiveSignal(signal);
}
