#include "FractionCollectionCluster.h"

#include "Assertion.h"
#include "CanSlaveValveSig.h"
#include "EventController.h"
#include "FCClusterOverfillFromOtherMemberSig.h"
#include "FCClusterRinseNeedleProcedureSig.h"
#include "FCClusterSetErrorOnBeginOfNextFractionSig.h"
#include "FCClusterThisMemberBecameActiveSig.h"
#include "FCClusterBroadcastSig.h"
#include "FCClusterRemoteSig.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionStateMachines.h"
#include "FractionTrigger.h"
#include "InstructionSignal.h"
#include "OSUtilSignal.h"
#include "RegServiceSig.h"
#include "RegUserSig.h"
#include "RemoteDqnValvePosSig.h"
#include "RemoteValvePositionSig.h"
#include "Trace.h"

#include <utility>

namespace
{
TraceScope clusterScope("FractionCollectionCluster");

constexpr int32_t TRIGGER_UNCLUSTERED = 408;
constexpr int32_t TRIGGER_INACTIVE = 411;
constexpr int32_t TRIGGER_ACTIVE = 412;
constexpr int32_t RECOVERY_CU_ID = static_cast<int32_t>(0x80012345u);
constexpr int32_t FIRST_SLAVE = 2;
constexpr int32_t LAST_SLAVE = 5;
constexpr int32_t ERROR_NO_FURTHER_MEMBER = 4958;
constexpr int32_t EVENT_START_RINSE = 9;
constexpr int32_t EVENT_RINSE_STEP_DONE = 10;
constexpr int32_t EVENT_ABORT_RINSE = 11;

const char* stateName(int32_t state)
{
    switch (state)
    {
    case FractionCollectionCluster::MASTER: return "MASTER";
    case FractionCollectionCluster::SLAVE: return "SLAVE";
    default: return "UNCLUSTERED";
    }
}

const char* yesNo(bool value, const char* yes, const char* no)
{
    return value ? yes : no;
}
}  // namespace

FractionCollectionCluster::FractionCollectionCluster(std::function<double()> runTimeSource)
    : runTime(std::move(runTimeSource))
{
}

FractionCollectionCluster::~FractionCollectionCluster() = default;

void FractionCollectionCluster::setPartners(int32_t parser, int32_t remote, int32_t fcProcess)
{
    parserPid = parser;
    remotePid = remote;
    fcProcessPid = fcProcess;
}

void FractionCollectionCluster::registerCluster(int32_t controllerPid)
{
    if (controllerPid != -1)
        FractionCollectionStateMachines::registerClusterWith(controllerPid);
    if (remotePid != -1)
        OSUtil::Send(new RegServiceSig("FC_Cluster", fcProcessPid), remotePid);
    setMyClusterState(UNCLUSTERED);
    setMyClusterMemberNumber(0);
    setActiveClusterMember(0);
    if (remotePid == -1)
        return;
    auto* user = new RegUserSig(fcProcessPid);
    user->addService("FC_Broadcast", false, true);
    OSUtil::Send(user, remotePid);
}

void FractionCollectionCluster::setMyClusterState(int32_t state)
{
    if (state == clusterState)
        return;
    clusterState = state;
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::setMyClusterState(): " << stateName(state));
    EventController::sendTrigger(TRIGGER_UNCLUSTERED + state);
}

void FractionCollectionCluster::setMyClusterMemberNumber(int32_t number)
{
    own.setMemberNumber(number);
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::setMyClusterMemberNumber(): " << number);
}

void FractionCollectionCluster::setActiveClusterMember(int32_t memberNumber)
{
    int32_t newActive = own.getActivity();
    int32_t trigger = TRIGGER_INACTIVE;
    if (clusterState == UNCLUSTERED)
    {
        mActiveClusterMember = 0;
        newActive = FractionCollector::ACTIVE;
        trigger = TRIGGER_ACTIVE;
        TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::setActiveClusterMember(): un-clustered");
    }
    else if (clusterState == MASTER && memberNumber != mActiveClusterMember)
    {
        const int32_t old = mActiveClusterMember;
        if (old == 1)
            newActive = FractionCollector::INACTIVE;
        if (auto found = members.find(old); found != members.end())
            found->second->setActivity(FractionCollector::INACTIVE);
        mActiveClusterMember = memberNumber;
        if (memberNumber == 1)
        {
            newActive = FractionCollector::ACTIVE;
            trigger = TRIGGER_ACTIVE;
        }
        if (auto found = members.find(memberNumber); found != members.end())
            found->second->setActivity(FractionCollector::ACTIVE);
        TRACE_STREAM(clusterScope, 2,
                     "FractionCollectionCluster::setActiveClusterMember( master ): from " << old << " to " << memberNumber);
        masterSendActivityEventToAllSlaves(memberNumber);
        switchClusterValve(memberNumber);
    }
    else if (clusterState == SLAVE)
    {
        mActiveClusterMember = memberNumber;
        const bool mine = memberNumber == own.getMemberNumber();
        newActive = mine ? FractionCollector::ACTIVE : FractionCollector::INACTIVE;
        trigger = mine ? TRIGGER_ACTIVE : TRIGGER_INACTIVE;
        if (master)
            master->setActivity(mine ? FractionCollector::INACTIVE : FractionCollector::UNKNOWN);
        TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::setActiveClusterMember( slave ): " << memberNumber);
    }
    if (newActive == own.getActivity())
        return;
    EventController::sendTrigger(trigger);
    own.setActivity(newActive);
    if (auto found = members.find(own.getMemberNumber()); found != members.end())
        found->second->setActivity(newActive);
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::setActiveClusterMember(): myNewActiveState " << newActive);
    if (newActive == FractionCollector::ACTIVE)
        sendToOwnProcess(new FCClusterThisMemberBecameActiveSig());
    sendActivitySigToHWProcess();
}

void FractionCollectionCluster::sendActivitySigToHWProcess()
{
    int32_t kind = FC_INACTIVE_W_FLOW;
    const char* name = "FC_INACTIVE_W_FLOW";
    if (isActive())
    {
        kind = FC_ACTIVE;
        name = "FC_ACTIVE";
    }
    else if (topology == 1)
    {
        kind = FC_INACTIVE_WO_FLOW;
        name = "FC_INACTIVE_WO_FLOW";
    }
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::sendActivitySigToHWProcess(): " << name);
    if (fcProcessPid != -1)
        OSUtil::Send(new FractionCollectionHWActivitySig(kind, runTime ? runTime() : 0.0), fcProcessPid);
}

int32_t FractionCollectionCluster::masterRequestToBecomeClusterMaster(const std::string& /*serviceName*/,
                                                                     int32_t serverIndex)
{
    if (serverIndex < FIRST_SLAVE || serverIndex > LAST_SLAVE)
    {
        TRACE_STREAM(clusterScope, 1,
                     "FractionCollectionCluster::masterRequestToBecomeClusterMaster(): invalid index " << serverIndex);
        return REPLY_INVALID_MEMBER;
    }
    if (clusterState == MASTER)
    {
        TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::masterRequestToBecomeClusterMaster(): already master, "
                                      "add additional server --> OK");
        return 0;
    }
    if (clusterState == SLAVE)
    {
        TRACE_STREAM(clusterScope, 1,
                     "FractionCollectionCluster::masterRequestToBecomeClusterMaster(): already slave --> FALSE");
        return REPLY_MASTER_REFUSED;
    }
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::masterRequestToBecomeClusterMaster(): become master --> OK");
    own.addUsageFlag(FractionCollector::CLUSTER_MASTER);
    auto self = std::make_unique<FractionCollector>(own.getName(), 1, 0, 0);
    self->setActivity(FractionCollector::ACTIVE);
    self->addUsageFlag(FractionCollector::CLUSTER_MASTER);
    members[1] = std::move(self);
    setMyClusterState(MASTER);
    setMyClusterMemberNumber(1);
    setActiveClusterMember(1);
    return 0;
}

void FractionCollectionCluster::masterAddNewSlaveToClusterMap(const std::string& serverName, int32_t serverIndex,
                                                              uint16_t rsId)
{
    std::string fault;
    if (clusterState != MASTER)
        fault += " not being master!";
    if (serverIndex < FIRST_SLAVE || serverIndex > LAST_SLAVE)
        fault += " slaveIndex #" + std::to_string(serverIndex) + " out of range!";
    if (members.count(serverIndex) != 0)
        fault += " slaveIndex #" + std::to_string(serverIndex) + " already in Map!";
    if (!fault.empty())
    {
        // Not stored: a wrong record would break the order in which activity passes.
        PANIC(("FractionCollectionCluster::masterAddNewSlaveToClusterMap():" + fault).c_str());
        return;
    }
    auto slave = std::make_unique<FractionCollector>(serverName, serverIndex, FractionCollector::CLUSTER_SLAVE, rsId);
    slave->setActivity(FractionCollector::INACTIVE);
    members[serverIndex] = std::move(slave);
    sendEvent(rsId, EVENT_MEMBER_NUMBER, serverIndex);
    masterSendActivityEventToAllSlaves(mActiveClusterMember);
}

void FractionCollectionCluster::masterRemoveSlaveByRSId(uint16_t rsId)
{
    for (auto entry = members.begin(); entry != members.end(); ++entry)
    {
        if (entry->first == 1 || entry->second->getRSId() != rsId)
            continue;
        const int32_t number = entry->first;
        members.erase(entry);
        if (number == mActiveClusterMember)
            setActiveClusterMember(1);
        return;
    }
}

void FractionCollectionCluster::masterRemoveMeFromClusterMap()
{
    if (clusterState == MASTER)
    {
        TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::masterRemoveMeFromClusterMap(): OK");
        masterClearClusterMap();
    }
    else if (clusterState == SLAVE)
        TRACE_STREAM(clusterScope, 1, "FractionCollectionCluster::masterRemoveMeFromClusterMap(): being slave --> FALSE");
    else
        TRACE_STREAM(clusterScope, 1, "FractionCollectionCluster::masterRemoveMeFromClusterMap(): already un-clustered");
}

void FractionCollectionCluster::masterClearClusterMap()
{
    own.clearUsageFlag(FractionCollector::CLUSTER_MASTER);
    if (members.count(1) == 0)
        PANIC("masterClearClusterMap: I'm not in Map!");
    members.erase(1);
    if (!members.empty())
        PANIC("masterClearClusterMap: Map is not empty!");
    members.clear();
    setMyClusterState(UNCLUSTERED);
    setMyClusterMemberNumber(0);
    setActiveClusterMember(0);
}

int32_t FractionCollectionCluster::slaveConnectFCMaster(const std::string& clientName, uint16_t rsId)
{
    if (clusterState == MASTER)
    {
        TRACE_STREAM(clusterScope, 1, "FractionCollectionCluster::slaveConnectFCMaster(): FALSE --> being master");
        return REPLY_SLAVE_REFUSED;
    }
    if (master)
    {
        TRACE_STREAM(clusterScope, 1, "FractionCollectionCluster::slaveConnectFCMaster(): FALSE --> already connected");
        return REPLY_SLAVE_REFUSED;
    }
    own.addUsageFlag(FractionCollector::CLUSTER_SLAVE);
    master = std::make_unique<FractionCollector>(clientName, 1, FractionCollector::CLUSTER_MASTER, rsId);
    TRACE_STREAM(clusterScope, 2,
                 "FractionCollectionCluster::slaveConnectFCMaster(): " << clientName << " 0x" << TraceFormat("%x", rsId));
    setMyClusterState(SLAVE);
    setActiveClusterMember(-2);
    return 0;
}

bool FractionCollectionCluster::slaveDisconnectFCMaster(uint16_t rsId)
{
    if (!master)
    {
        TRACE_STREAM(clusterScope, 1, "FractionCollectionCluster::slaveDisconnectFCMaster(): NOT connected");
        return false;
    }
    if (master->getRSId() != rsId)
    {
        TRACE_STREAM(clusterScope, 1, "FractionCollectionCluster::slaveDisconnectFCMaster(): FALSE --> wrong RSId");
        return false;
    }
    own.clearUsageFlag(FractionCollector::CLUSTER_SLAVE);
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::slaveDisconnectFCMaster(): " << master->getName());
    master.reset();
    setMyClusterState(UNCLUSTERED);
    setActiveClusterMember(0);
    setMyClusterMemberNumber(0);
    return true;
}

int32_t FractionCollectionCluster::handleFCClusterRemoteSig(const FCClusterRemoteSig& signal)
{
    if (signal.getCommandType() == FCClusterRemoteSig::CLUSTER_EVENT)
        (void)handleRemoteEventSig(signal);
    else
        TRACE_STREAM(clusterScope, 1,
                     "FractionCollectionCluster::handleFCClusterRemoteSig(): unknown type " << signal.getCommandType());
    return 0;
}

int32_t FractionCollectionCluster::handleRemoteEventSig(const FCClusterRemoteSig& signal)
{
    int32_t event = 0;
    int32_t param1 = 0;
    signal.getEvent(event, param1);
    if (clusterState == MASTER)
        return masterReceivedRemoteEventSig(event, param1);
    if (clusterState == SLAVE)
        return slaveReceivedRemoteEventSig(event, param1);
    TRACE_STREAM(clusterScope, 1, "FractionCollectionCluster::handleRemoteEventSig(): un-clustered ... what a message???");
    return REPLY_REFUSED;
}

int32_t FractionCollectionCluster::masterReceivedRemoteEventSig(int32_t event, int32_t param1)
{
    TRACE_STREAM(clusterScope, 2,
                 "FractionCollectionCluster::masterReceivedRemoteEventSig(): event: " << event << " param1: " << param1);
    switch (event)
    {
    case EVENT_SWITCH_ACTIVITY: (void)switchActivityToNextClusterMember(); return 0;
    case EVENT_OVERFILL:
        if (isActive())
            sendToOwnProcess(new FCClusterOverfillFromOtherMemberSig());
        else
            masterSendEventToAllSlaves(EVENT_OVERFILL, 0);
        return 0;
    case EVENT_RECOVERY_ON: becameRecoveryFractionCollector(true); return 0;
    case EVENT_RECOVERY_OFF: stopBeingRecoveryFractionCollector(true); return 0;
    case EVENT_RINSE_STEP_DONE: sendToOwnProcess(new FCClusterRinseNeedleProcedureSig(2, mActiveClusterMember)); return 0;
    default:
        // A slave's message is bus input: refused like an unknown event on a slave.
        TRACE_STREAM(clusterScope, 1,
                     "FractionCollectionCluster::masterReceivedRemoteEventSig(): UNKNOWN event received from slave! "
                     "event: " << event << " param1: " << param1);
        return REPLY_REFUSED;
    }
}

int32_t FractionCollectionCluster::slaveReceivedRemoteEventSig(int32_t event, int32_t param1)
{
    TRACE_STREAM(clusterScope, 2,
                 "FractionCollectionCluster::slaveReceivedRemoteEventSig(): event: " << event << " param1: " << param1);
    switch (event)
    {
    case EVENT_INACTIVE:
    case EVENT_ACTIVE: setActiveClusterMember(param1); return 0;
    case EVENT_MEMBER_NUMBER: setMyClusterMemberNumber(param1); return 0;
    case EVENT_OVERFILL:
        if (isActive())
            sendToOwnProcess(new FCClusterOverfillFromOtherMemberSig());
        return 0;
    case EVENT_RECOVERY_ON: becameRecoveryFractionCollector(false); return 0;
    case EVENT_RECOVERY_OFF: stopBeingRecoveryFractionCollector(false); return 0;
    case EVENT_START_RINSE: sendToOwnProcess(new FCClusterRinseNeedleProcedureSig(1, -1)); return 0;
    case EVENT_ABORT_RINSE: sendToOwnProcess(new FCClusterRinseNeedleProcedureSig(0, -1)); return 0;
    default:
        TRACE_STREAM(clusterScope, 1,
                     "FractionCollectionCluster::slaveReceivedRemoteEventSig(): UNKNOWN event sent to slave! event: "
                         << event << " param1: " << param1);
        return REPLY_REFUSED;
    }
}

void FractionCollectionCluster::masterSendActivityEventToAllSlaves(int32_t active)
{
    for (const auto& [number, record] : members)
    {
        if (number == 1)
            continue;
        const bool slaveActive = record->getActivity() == FractionCollector::ACTIVE;
        TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::masterSendActivityEventToAllSlaves(): "
                                          << record->getName() << " #" << number
                                          << yesNo(slaveActive, " active", " in-active"));
        sendEvent(record->getRSId(), slaveActive ? EVENT_ACTIVE : EVENT_INACTIVE, active);
    }
}

void FractionCollectionCluster::masterSendEventToAllSlaves(int32_t event, int32_t param1)
{
    for (const auto& [number, record] : members)
    {
        if (number != 1)
            sendEvent(record->getRSId(), event, param1);
    }
}

void FractionCollectionCluster::masterSendEventToSlave(int32_t memberNumber, int32_t event, int32_t param1)
{
    if (auto found = members.find(memberNumber); found != members.end())
        sendEvent(found->second->getRSId(), event, param1);
}

void FractionCollectionCluster::slaveSendEventToMaster(int32_t event, int32_t param1)
{
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::slaveSendEventToMaster()");
    if (master)
        sendEvent(master->getRSId(), event, param1);
}

void FractionCollectionCluster::sendEvent(uint16_t rsId, int32_t event, int32_t param1)
{
    if (remotePid == -1)
        return;
    auto* signal = new FCClusterRemoteSig();
    signal->rsid = rsId;
    signal->setEvent(event, param1);
    OSUtil::Send(signal, remotePid);
}

void FractionCollectionCluster::sendToOwnProcess(SigBase* signal) const
{
    if (fcProcessPid != -1)
        OSUtil::Send(signal, fcProcessPid);
    else
        signal->free();
}

int32_t FractionCollectionCluster::requestActiveClusterMember(int32_t memberNumber)
{
    if (clusterState != MASTER || !isClusterMember(memberNumber))
        return REPLY_INVALID_MEMBER;
    setActiveClusterMember(memberNumber);
    return 0;
}

int32_t FractionCollectionCluster::getActiveClusterMemberCode() const
{
    if (clusterState != SLAVE)
        return mActiveClusterMember;
    return mActiveClusterMember == own.getMemberNumber() ? -1 : -2;
}

bool FractionCollectionCluster::switchActivityToNextClusterMember()
{
    if (clusterState == UNCLUSTERED)
    {
        TRACE_STREAM(clusterScope, 1, "FractionCollectionCluster::switchActivityToNextClusterMember(): un-clustered ...");
        return false;
    }
    if (clusterState == SLAVE)
    {
        TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::switchActivityToNextClusterMember(): back to master");
        TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::slaveSendSwitchActivityEventToMaster()");
        slaveSendEventToMaster(EVENT_SWITCH_ACTIVITY, 0);
        return true;
    }
    TRACE_STREAM(clusterScope, 2,
                 "FractionCollectionCluster::switchActivityToNextClusterMember(): current #" << mActiveClusterMember);
    auto current = members.find(mActiveClusterMember);
    auto next = current == members.end() ? members.end() : std::next(current);
    if (next == members.end())
    {
        TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::incrementClusterMemberNum(): last " << mActiveClusterMember);
        sendToOwnProcess(new FCClusterSetErrorOnBeginOfNextFractionSig(ERROR_NO_FURTHER_MEMBER, 0, 0));
        setActiveClusterMember(1);
        return false;
    }
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::incrementClusterMemberNum(): to " << next->first);
    setActiveClusterMember(next->first);
    return true;
}

bool FractionCollectionCluster::doIBecomeActive() const
{
    const bool yes = own.getMemberNumber() >= mActiveClusterMember;
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::doIBecomeActive(): "
                                      << yesNo(yes, "YES", "NO") << " (MyNum " << own.getMemberNumber()
                                      << ", ActiveMember " << mActiveClusterMember << ")");
    return yes;
}

void FractionCollectionCluster::becameRecoveryFractionCollector(bool notifyOthers)
{
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::becameRecoveryFractionCollector(): notifyOthers "
                                      << yesNo(notifyOthers, "TRUE", "FALSE"));
    own.addUsageFlag(FractionCollector::RECOVERY_FC);
    applyRecoveryState(EVENT_RECOVERY_ON, notifyOthers);
}

void FractionCollectionCluster::stopBeingRecoveryFractionCollector(bool notifyOthers)
{
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::stopBeingRecoveryFractionCollector(): notifyOthers "
                                      << yesNo(notifyOthers, "TRUE", "FALSE"));
    own.clearUsageFlag(FractionCollector::RECOVERY_FC);
    applyRecoveryState(EVENT_RECOVERY_OFF, notifyOthers);
}

void FractionCollectionCluster::announceRecoveryState()
{
    if (isRecoveryFractionCollector())
        becameRecoveryFractionCollector(true);
    else
        stopBeingRecoveryFractionCollector(true);
}

void FractionCollectionCluster::applyRecoveryState(int32_t event, bool notifyOthers)
{
    if (parserPid != -1)
    {
        auto* instruction = new InstructionSignal(event == EVENT_RECOVERY_ON ? "FRACCOL:RECOVERY 1" : "FRACCOL:RECOVERY 0");
        instruction->setCuId(RECOVERY_CU_ID);
        instruction->setOccupyCheck(1);
        instruction->setNoAnswer(1);
        OSUtil::Send(instruction, parserPid);
    }
    if (!notifyOthers)
        return;
    if (clusterState == MASTER)
        masterSendEventToAllSlaves(event, 0);
    else if (clusterState == SLAVE)
        slaveSendEventToMaster(event, 0);
}

void FractionCollectionCluster::sendBeginOfFractionToAll(int32_t fractionCounter)
{
    if (isRecoveryFractionCollector())
        return;
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::sendBeginOfFractionToAll(): fracCounter " << fractionCounter);
    const uint16_t value = fractionCounter >= 0 && fractionCounter <= 0xFFFF ? static_cast<uint16_t>(fractionCounter) : 0;
    if (remotePid != -1)
        OSUtil::Send(new FCClusterBroadcastSig(1, value), remotePid);
}

void FractionCollectionCluster::sendEndOfFractionToAll(bool beginRecovery)
{
    if (isRecoveryFractionCollector())
        return;
    TRACE_STREAM(clusterScope, 2,
                 "FractionCollectionCluster::sendEndOfFractionToAll(): beginRecovery " << yesNo(beginRecovery, "TRUE", "FALSE"));
    if (remotePid != -1)
        OSUtil::Send(new FCClusterBroadcastSig(2, beginRecovery ? 1 : 0), remotePid);
}

FractionTrigger* FractionCollectionCluster::receivedRemoteEventBeginOfFraction(int32_t fractionCounter) const
{
    TRACE_STREAM(clusterScope, 2,
                 "FractionCollectionCluster::receivedRemoteEventBeginOfFraction(): fracCounter " << fractionCounter);
    if (!isRecoveryFractionCollector() || !isActive())
        return nullptr;
    return new FractionTrigger(FractionTrigger::TRIG_TYPE_RECOVER_END, 0.0, 0.0, 0.0, 0, 0.0, false);
}

FractionTrigger* FractionCollectionCluster::receivedRemoteEventEndOfFraction(bool beginRecovery) const
{
    if (!isRecoveryFractionCollector() || !isActive())
        return nullptr;
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::receivedRemoteEventEndOfFraction(): beginRecovery "
                                      << yesNo(beginRecovery, "TRUE", "FALSE"));
    if (!beginRecovery)
        return nullptr;
    auto* trigger = new FractionTrigger(FractionTrigger::TRIG_TYPE_RECOVER_BEGIN, 0.0, 0.0, 0.0, 0, 0.0, false);
    trigger->setSourceName(own.getName());
    return trigger;
}

void FractionCollectionCluster::sendOverfillEventToCluster()
{
    if (clusterState == MASTER)
        masterSendEventToAllSlaves(EVENT_OVERFILL, 0);
    else if (clusterState == SLAVE)
        slaveSendEventToMaster(EVENT_OVERFILL, 0);
}

void FractionCollectionCluster::setClusterValveConnected(uint16_t rsId, int32_t kind, const std::string& service,
                                                         const std::string& server, int32_t index)
{
    valveRSId = rsId;
    valveKind = kind;
    valveService = service;
    valveServer = server;
    valveIndex = index;
    valvePosition = 1;
    valveConnected = true;
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::setClusterValveConnected( " << service << " ): " << server
                                                                                            << " idx: " << index);
}

void FractionCollectionCluster::removeClusterValve()
{
    TRACE_STREAM(clusterScope, 2, "FractionCollectionCluster::removeClusterValve( " << valveService << " ): "
                                                                                      << valveServer << " idx: " << valveIndex);
    valveRSId = 0;
    valveKind = 0;
    valveService.clear();
    valveServer.clear();
    valveIndex = 0;
    valvePosition = 0;
    valveConnected = false;
}

int32_t FractionCollectionCluster::switchClusterValve(int32_t position)
{
    if (!valveConnected || position == valvePosition)
        return 0;
    valvePosition = position;
    TRACE_STREAM(clusterScope, 2,
                 "FractionCollectionCluster::switchClusterValve( " << valveServer << "): to position" << position);
    SigBase* command = nullptr;
    if (valveService == "CanSlaveValve")
        command = new CanSlaveValveCommandSig(valveRSId, 1, position);
    else if (valveService == "ValvePath")
    {
        auto* path = new RemoteValvePositionSig();
        path->rsid = valveRSId;
        path->setEvent(8);
        path->setPosition(position);
        command = path;
    }
    else if (valveService == "DqnValvePos")
    {
        auto* dqn = new RemoteDqnValvePosSig(static_cast<int16_t>(valveIndex), static_cast<int16_t>(position));
        dqn->rsid = valveRSId;
        command = dqn;
    }
    else
    {
        PANIC(("switchClusterValve(): unknown service " + valveService).c_str());
        return 0;
    }
    if (remotePid != -1)
        OSUtil::Send(command, remotePid);
    else
        command->free();
    return 0;
}

int32_t FractionCollectionCluster::setTopology(int32_t value)
{
    topology = value;
    return 0;
}

int32_t FractionCollectionCluster::getNumberOfClusterMembers() const
{
    return clusterState == MASTER ? static_cast<int32_t>(members.size()) : 0;
}

std::string FractionCollectionCluster::toString() const
{
    const std::string numbers = "\n(mMyClusterMemberNumber: " + std::to_string(own.getMemberNumber()) +
                                ", mActiveClusterMember: " + std::to_string(mActiveClusterMember) + ")";
    std::string text = "FC-Cluster: ";
    if (clusterState == MASTER)
        text += "being MASTER #" + std::to_string(own.getMemberNumber()) + ", active is " +
                (mActiveClusterMember == 1 ? std::string("ME") : "slave #" + std::to_string(mActiveClusterMember)) +
                numbers;
    else if (clusterState == SLAVE)
    {
        text += "being SLAVE  #" + std::to_string(own.getMemberNumber()) + ", " +
                yesNo(own.getMemberNumber() == mActiveClusterMember, "active", "in-active") + numbers + "\n" +
                (master ? master->toString() : std::string());
    }
    else
        text += "un-clustered" + numbers;
    if (!members.empty() && clusterState != MASTER)
        text += "\nmMasterFCSlavesMap IS NOT EMPTY!";
    if (master && clusterState != SLAVE)
        text += "\nmpSlaveFCMaster IS NOT NULL!" + master->toString();
    for (const auto& [number, record] : members)
        text += "\n" + record->toString();
    return text;
}
