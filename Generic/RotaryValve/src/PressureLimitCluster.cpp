/*
 * Keeps remote partner modules informed of a valve's pressure limit and makes a valve switch wait
 * until they have reduced their flow. Service and connection signals maintain mConnectedPartners,
 * which comparePartnerLists brings in line with the wanted names, while limit jobs move mState
 * between a set limit and a running switch. A SWITCH signal is held in mPendingSwitch and goes
 * back to its sender once each reduced partner has confirmed or left; DONE then publishes the
 * final limit. A debug command uses the same job path but passes no signal, so there is none to
 * return.
 */
#include "PressureLimitCluster.h"

#include "Assertion.h"
#include "ConnectSig.h"
#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "GenericUtils.h"
#include "InitSignal.h"
#include "NVRAMHandler.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PressureLimitDebugServer.h"
#include "PressureLimitSignal.h"
#include "RBERegistrationSignal.h"
#include "RegUserSig.h"
#include "RemotePartnerList.h"
#include "RemotePressLimitEventSig.h"
#include "RotaryValveCommandTable.h"
#include "RotaryValveTokens.h"
#include "RuleBaseEntry.h"
#include "ServiceAvailableSig.h"
#include "ServiceInfoSig.h"
#include "SignalHandle.h"
#include "StateChangeAction.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <sstream>

namespace
{
TraceScope scope("PressureLimitClient");

// This array and the three below are read by valve index without a check, so the index must be 0
// to 2. Indexes 0 and 1 share their trigger and condition numbers; index 2 has its own.
constexpr const char* NAMES[] = {"PressureLimitCluster", "PressureLimitCluster1", "PressureLimitCluster2"};
constexpr int32_t CONNECTED_TRIGGER[] = {392, 392, 394};
constexpr int32_t MISSING_TRIGGER[] = {393, 393, 395};
constexpr int32_t MISSING_CONDITION[] = {393, 393, 395};
// Limits a configured list of names. In AUTO mode the available modules are taken as they are,
// without this count.
constexpr uint8_t MAX_PARTNERS = 3;
constexpr const char* DEBUG_SERVER_FLAG = "PressureLimitDebugServer";

// Joins the names in the sorted order of the set, with a semicolon between two names but none at
// the ends: A and B give "A;B".
std::string joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ";") + name;
    return text;
}
}  // namespace

PressureLimitCluster::PressureLimitCluster(int32_t valveIndex)
    : AppProcess(processName(valveIndex), PRIORITY, STACK_SIZE, 1),
      mValveIndex(valveIndex),
      mPartnerList(std::make_unique<RemotePartnerList>(MAX_PARTNERS, true))
{
}

// The process is stopped before the members go, so that no handler still works on them while they
// are destroyed.
PressureLimitCluster::~PressureLimitCluster()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // no time limit: false only for the caller itself
    mDebugServer.reset();
}

const char* PressureLimitCluster::processName(int32_t valveIndex)
{
    return NAMES[valveIndex];
}

// Has to be called before init phase 2, where setUpEventControl panics without these values. The
// filters arrive in the order 3, 2, 1, the reverse of the order in which RegisterFilter takes
// them.
void PressureLimitCluster::setEventControllerParameters(int32_t notReadyNumber, int32_t filter3, int32_t filter2,
                                                        int32_t filter1)
{
    mNotReadyNumber = notReadyNumber;
    mFilterValue3 = filter3;
    mFilterValue2 = filter2;
    mFilterValue1 = filter1;
    mEventControlConfigured = true;
}

void PressureLimitCluster::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        // Kept because the signals to partners go through this process; phase 6 also hands it to
        // the debug server.
        mRemotePid = signal->getPid("Remote");
        RotaryValveCommandTable::registerClusterParameters(mValveIndex, GetName().c_str());
        break;
    case 2:
        // Valve index 2 allocates no flag, so the debug server and the plds command belong to
        // indexes 0 and 1.
        if (mValveIndex != 2)
        {
            const uint8_t off = 0;
            mDebugServerFlag = NVRAMHandler::instanceForCore()->allocate(DEBUG_SERVER_FLAG, 1, &off,
                                                                         NVRAMHandler::CLASS_IMMEDIATE);
        }
        setUpEventControl(signal->getPid("EventController"));
        break;
    case 6:
    {
        // The block's memory handler starts its memory in phase 5, in whatever order the processes of
        // the block take that phase: the flag is read in the next one.
        uint8_t flag = 0;
        // A flag that wasn't allocated, can't be read or holds 0 has the same result: no debug
        // server is started.
        if (mDebugServerFlag != -1 && NVRAMHandler::instanceForCore()->read(mDebugServerFlag, &flag, 1) && flag != 0)
        {
            TRACE_STREAM(scope, 1, GetName() << " starts PressureLimitDebugServer");
            mDebugServer = std::make_unique<PressureLimitDebugServer>(mRemotePid);
            mDebugServer->Start();
        }
        auto* registration = new RegUserSig;
        registration->addService(SERVICE, true, false);
        OSUtil::Send(registration, mRemotePid);
        break;
    }
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

// Phase 5 takes back the parameter registration of init phase 1. Phase 6 drops a switch that is
// still held, without returning it to its sender.
void PressureLimitCluster::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
        RotaryValveCommandTable::unregisterClusterParameters(mValveIndex, GetName().c_str());
    else if (signal->getPhase() == 6)
        mPendingSwitch.reset();
    AppProcess::DefaultDeInitHandler(signal);
}

// Ties two triggers to one condition: the connected trigger clears it, the missing trigger sets
// it. For valve index 2, trigger 394 clears condition 395 and trigger 395 sets it.
// checkAllPartnersConnected sends these same triggers, so both methods must keep using the same
// arrays.
void PressureLimitCluster::setUpEventControl(int32_t eventControllerPid)
{
    if (!mEventControlConfigured)
    {
        PANIC("event control not configured");
        return;
    }
    const auto condition = static_cast<uint32_t>(MISSING_CONDITION[mValveIndex]);
    auto* connected = new RuleBaseEntry(CONNECTED_TRIGGER[mValveIndex]);
    connected->addAction(new ClearCondition(condition));
    OSUtil::Send(new RBERegistrationSignal(connected), eventControllerPid);
    auto* missing = new RuleBaseEntry(MISSING_TRIGGER[mValveIndex]);
    missing->addAction(new SetCondition(condition));
    OSUtil::Send(new RBERegistrationSignal(missing), eventControllerPid);
    GenericUtils::RegisterNotReadyCondition(GetName(), condition, static_cast<uint32_t>(mNotReadyNumber), -1);
    GenericUtils::RegisterFilter(GetName(), condition, mFilterValue1, mFilterValue2, mFilterValue3, "", 0);
}

// Each branch settles the ownership of its signal. Most are released here after use, but a
// PressureLimitSignal passes to handleJob, which may hold it for a whole switch, and a TotabSignal
// goes back to its sender with the answer in it. Neither may be touched here afterwards.
void PressureLimitCluster::sigHandler(SigBase* signal)
{
    if (auto* reply = signalCast<ConnectSig>(signal))
    {
        onConnect(*reply);
        reply->free();
    }
    else if (auto* notice = signalCast<DisconnectSig>(signal))
    {
        onDisconnect(*notice);
        delete notice;
    }
    else if (auto* info = signalCast<ServiceInfoSig>(signal))
    {
        onServiceInfo(*info);
        delete info;
    }
    else if (auto* available = signalCast<ServiceAvailableSig>(signal))
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(ServiceAvailableSig) checks all missing partners");
        comparePartnerLists();
        delete available;
    }
    else if (auto* event = signalCast<RemotePressLimitEventWrapperSig>(signal))
    {
        onPartnerEvent(*event);
        delete event;
    }
    else if (auto* job = signalCast<PressureLimitSignal>(signal))
        handleJob(job->getJob(), job->getPressure(), job);
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        handleCommand(*command);
        command->ReturnToSender();
    }
    else
        handleSystemSignal(signal);
}

// The list is replaced as a whole, so a module that the new signal doesn't name stops being
// available. In AUTO mode it thereby stops being wanted too, and comparePartnerLists disconnects
// it.
void PressureLimitCluster::onServiceInfo(const ServiceInfoSig& info)
{
    mAvailablePartners.clear();
    const size_t n = info.countModules(SERVICE);
    TRACE_STREAM(scope, 1, GetName() << " sigHandler(ServiceInfoSig) receives " << n << " modules");
    for (size_t i = 0; i < n; ++i)
    {
        const std::string module = info.moduleId(SERVICE, i);
        TRACE_STREAM(scope, 1, "    " << module);
        mAvailablePartners.insert(module);
    }
    comparePartnerLists();
}

// Completes a connection that comparePartnerLists has requested. The entry may have been erased
// while the request was under way, which is why it is looked up again by module name.
void PressureLimitCluster::onConnect(ConnectSig& reply)
{
    const auto entry = mConnectedPartners.find(reply.moduleId);
    // A refused module loses its entry, so the next comparePartnerLists can request it again. An
    // entry still at rsid 0 already counted as missing, so no new check of the partners is needed.
    if (reply.rsid == 0 || reply.result != 0)
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(ConnectSig) " << reply.moduleId << "rejected reply and is erased");
        if (entry != mConnectedPartners.end())
            mConnectedPartners.erase(entry);
        return;
    }
    if (entry == mConnectedPartners.end())
    {
        // The module is no longer wanted: the connection ends at once.
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(ConnectSig) " << reply.moduleId
                                         << " is no longer wanted and is disconnected");
        OSUtil::Send(new DisconnectSig(reply.rsid), mRemotePid);
        return;
    }
    TRACE_STREAM(scope, 1, GetName() << " sigHandler(ConnectSig) " << reply.moduleId << " is added to connected partners");
    // The rsid has to be stored before addPartner runs, because the check at its end takes an
    // entry with rsid 0 as not connected.
    entry->second = reply.rsid;
    addPartner(reply.rsid);
}

// The map is keyed by module name while the notice has just an rsid, hence the search. A notice
// for a connection that was already erased on this side finds nothing and has no effect.
void PressureLimitCluster::onDisconnect(const DisconnectSig& notice)
{
    for (auto entry = mConnectedPartners.begin(); entry != mConnectedPartners.end(); ++entry)
    {
        if (entry->second == notice.rsid)
        {
            TRACE_STREAM(scope, 1, GetName() << " sigHandler(DisconnectSig) removes " << notice.rsid
                                             << " from mConnectedPartners");
            // The entry is erased first so that the check inside removePartner sees the partner as
            // missing. The iterator is invalid from here on, so the loop must not continue.
            mConnectedPartners.erase(entry);
            removePartner(notice.rsid);
            return;
        }
    }
}

// Takes the confirmation of a partner that its flow is reduced. It counts for the running switch
// only if that partner owes none for an earlier one.
void PressureLimitCluster::onPartnerEvent(const RemotePressLimitEventWrapperSig& event)
{
    if (event.event != RS_EV_FLOW_DONE)
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(RemotePressLimitEventWrapperSig) ignores event " << event.event
                                         << " from " << event.rsid);
        return;
    }
    // Confirmations that belong to an ended switch are used up first. Say partner 7 hadn't
    // confirmed when a switch was aborted and is then asked again: its first RS_EV_FLOW_DONE takes
    // the count from 1 to 0, and only the second confirms the new switch. Without the count, the
    // late confirmation would let the new switch go ahead too early.
    const auto owed = mOwedFlowDones.find(event.rsid);
    if (owed != mOwedFlowDones.end())
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(RemotePressLimitEventWrapperSig) receives " << event.rsid
                                         << " for an ended switch");
        if (--owed->second == 0)
            mOwedFlowDones.erase(owed);
        return;
    }
    const auto partner = mReducedPartner.find(event.rsid);
    if (partner == mReducedPartner.end())
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(RemotePressLimitEventWrapperSig) receives " << event.rsid
                                         << " from an unreduced partner");
        return;
    }
    TRACE_STREAM(scope, 1, GetName() << " sigHandler(RemotePressLimitEventWrapperSig) receives " << event.rsid
                                     << " from a reduced partner");
    partner->second = true;
    checkReply();
}

// With the check switched off nothing is wanted, so connected partners are dropped and none is
// reported missing. In AUTO mode the wanted modules are the available ones; a configured list may
// also name modules that aren't available, and these count as missing.
std::set<std::string> PressureLimitCluster::wantedPartners() const
{
    if (mPartnerCheckOff)
        return {};
    if (mPartnerList->isAuto())
        return mAvailablePartners;
    std::set<std::string> wanted;
    mPartnerList->getSet(wanted);
    return wanted;
}

// Brings the connections in line with the wanted names. With A and B wanted and B and C connected,
// B is struck from the wanted set and stays, C is disconnected, and A is left over to be connected
// if it is available.
void PressureLimitCluster::comparePartnerLists()
{
    std::set<std::string> wanted = wantedPartners();
    for (auto entry = mConnectedPartners.begin(); entry != mConnectedPartners.end();)
    {
        if (wanted.erase(entry->first) != 0)
        {
            ++entry;
            continue;
        }
        // The rsid is copied because the entry is gone by the time removePartner needs it. Erasing
        // first also keeps the check in there from seeing the old connection.
        const uint16_t rsid = entry->second;
        TRACE_STREAM(scope, 1, GetName() << " comparePartnerLists disconnects from " << entry->first << "(" << rsid
                                         << ")");
        OSUtil::Send(new DisconnectSig(rsid), mRemotePid);
        entry = mConnectedPartners.erase(entry);
        removePartner(rsid);
    }
    for (const std::string& name : wanted)
    {
        if (mAvailablePartners.count(name) == 0)
            continue;
        TRACE_STREAM(scope, 1, GetName() << " comparePartnerLists connects to " << name);
        // An rsid of 0 marks a request without an answer. The entry also keeps the next comparison
        // from sending a second request for the same module.
        mConnectedPartners[name] = 0;
        OSUtil::Send(new ConnectSig(SERVICE, name), mRemotePid);
    }
    checkAllPartnersConnected();
}

// A partner that joins while a limit is set gets that limit at once. During a switch it is told
// nothing yet: it isn't in mReducedPartner, so the switch doesn't wait for it, and endSwitch sends
// it the final limit.
void PressureLimitCluster::addPartner(uint16_t rsid)
{
    if (mState == STATE_LIMIT_SET)
    {
        const uint32_t event = mPressure != 0 ? RS_EV_SET_LIMIT : RS_EV_CLEAR_LIMIT;
        TRACE_STREAM(scope, 1, GetName() << " addPartner sends "
                                         << (event == RS_EV_SET_LIMIT ? "RS_EV_SET_LIMIT" : "RS_EV_CLEAR_LIMIT")
                                         << " to " << rsid << " , pressure " << mPressure);
        sendToPartner(rsid, event, mPressure);
    }
    else
        TRACE_STREAM(scope, 1, GetName() << " addPartner doesn't send event to " << rsid << " because state is " << mState);
    checkAllPartnersConnected();
}

void PressureLimitCluster::removePartner(uint16_t rsid)
{
    // Debts end with the connection. If the number were used again for a new connection, a
    // leftover count would swallow its first valid confirmation.
    mOwedFlowDones.erase(rsid);
    const auto partner = mReducedPartner.find(rsid);
    if (partner != mReducedPartner.end())
    {
        TRACE_STREAM(scope, 1, GetName() << " removePartner found partner " << rsid << " and calls checkReply");
        // A partner that has gone can't confirm any more, so the switch stops waiting for it. If
        // partner 5 has confirmed and 6 leaves, checkReply finds only confirmed partners and
        // completes the switch.
        mReducedPartner.erase(partner);
        checkReply();
    }
    else
        TRACE_STREAM(scope, 1, GetName() << " removePartner didn't find partner " << rsid);
    checkAllPartnersConnected();
}

// Reports whether each wanted partner has an answered connection. An empty wanted set counts as
// complete.
void PressureLimitCluster::checkAllPartnersConnected()
{
    bool result = true;
    for (const std::string& name : wantedPartners())
    {
        const auto entry = mConnectedPartners.find(name);
        if (entry == mConnectedPartners.end() || entry->second == 0)
        {
            TRACE_STREAM(scope, 1, GetName() << " checkAllPartnersConnected returns false because " << name
                                             << " not connected");
            result = false;
            break;
        }
    }
    // A trigger is sent on a change of the result only, so callers may run this check after each
    // event without flooding EventController.
    if (result == mAllPartnersConnected)
        return;
    TRACE_STREAM(scope, 1, GetName() << " checkAllPartnersConnected changes from " << mAllPartnersConnected << " to "
                                     << result);
    mAllPartnersConnected = result;
    EventController::sendTrigger(result ? CONNECTED_TRIGGER[mValveIndex] : MISSING_TRIGGER[mValveIndex]);
}

void PressureLimitCluster::sendToPartner(uint16_t rsid, uint32_t event, int32_t pressure)
{
    OSUtil::Send(new RemotePressLimitEventWrapperSig(rsid, event, static_cast<uint32_t>(pressure)), mRemotePid);
}

// Limits go to the connected partners, while RS_EV_REDUCE_FLOW also opens the list of awaited
// confirmations in mReducedPartner and RS_EV_RESTORE_FLOW closes it. The two flow events therefore
// have to come as a pair.
void PressureLimitCluster::sendAllPartners(uint32_t event, int32_t pressure)
{
    switch (event)
    {
    case RS_EV_SET_LIMIT:
    case RS_EV_CLEAR_LIMIT:
        for (const auto& [name, rsid] : mConnectedPartners)
        {
            TRACE_STREAM(scope, 1, GetName() << " sendAllPartners sends "
                                             << (event == RS_EV_SET_LIMIT ? "RS_EV_SET_LIMIT" : "RS_EV_CLEAR_LIMIT")
                                             << " to " << rsid << " , pressure " << pressure);
            sendToPartner(rsid, event, pressure);
        }
        break;
    case RS_EV_REDUCE_FLOW:
        for (const auto& [name, rsid] : mConnectedPartners)
        {
            // A module whose connection isn't answered yet can't confirm. Put on the list under 0,
            // it would hold up the switch.
            if (rsid == 0)
                continue;
            TRACE_STREAM(scope, 1, GetName() << " sendAllPartners sends RS_EV_REDUCE_FLOW to " << rsid << " , pressure "
                                             << pressure << " and adds to mReducedPartner set");
            mReducedPartner[rsid] = false;
            sendToPartner(rsid, event, pressure);
        }
        break;
    case RS_EV_RESTORE_FLOW:
        // Only partners that were asked to reduce their flow are told to restore it; one that
        // joined during the switch is left out.
        for (const auto& [rsid, confirmed] : mReducedPartner)
        {
            TRACE_STREAM(scope, 1, GetName() << " sendAllPartners sends RS_EV_RESTORE_FLOW to " << rsid << " , pressure "
                                             << pressure);
            sendToPartner(rsid, event, pressure);
            // The partner may still answer the old request later, so the confirmation is noted as
            // owed and onPartnerEvent can tell it from one for the next switch.
            if (!confirmed)
                ++mOwedFlowDones[rsid];
        }
        mReducedPartner.clear();
        break;
    default:
        PANIC("unexpected job");
        break;
    }
}

// Completes the waiting switch once no reduced partner is unconfirmed, which is at once if there
// are none. Completion clears the pending mark, so further calls do nothing, and mState stays at
// STATE_SWITCHING until DONE.
void PressureLimitCluster::checkReply()
{
    for (const auto& [rsid, confirmed] : mReducedPartner)
    {
        if (!confirmed)
        {
            TRACE_STREAM(scope, 1, GetName() << " checkReply not done yet because of " << rsid);
            return;
        }
    }
    const size_t n = mReducedPartner.size();
    if (mOwnSwitchPending)
    {
        TRACE_STREAM(scope, 1, GetName() << " checkReply done, " << n << " partners checked, deleting signal");
        // A switch of the debug command has no signal to send back, so clearing the flag is the
        // whole completion.
        mOwnSwitchPending = false;
    }
    else if (mPendingSwitch != nullptr)
    {
        TRACE_STREAM(scope, 1, GetName() << " checkReply done, " << n << " partners checked, returning signal ");
        // The handle gives up the signal before it is returned; otherwise it would still own a
        // signal that has gone back to its sender.
        mPendingSwitch.release()->ReturnToSender();
    }
}

// Ends a switch with the limit p, where 0 means no limit. The new limit goes out before
// RS_EV_RESTORE_FLOW, so partners know it before they raise their flow again.
void PressureLimitCluster::endSwitch(int32_t p)
{
    if (p != 0)
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(PressureLimitSignal) receives job DONE and sends RS_EV_SET_LIMIT "
                                            "to all partners, pressure "
                                         << p);
        sendAllPartners(RS_EV_SET_LIMIT, p);
    }
    else
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(PressureLimitSignal) receives job DONE and sends "
                                            "RS_EV_CLEAR_LIMIT to all partners, pressure 0");
        sendAllPartners(RS_EV_CLEAR_LIMIT, 0);
    }
    TRACE_STREAM(scope, 1, GetName() << " sigHandler(PressureLimitSignal) receives job DONE and sends RS_EV_RESTORE_FLOW "
                                        "to all partners, pressure "
                                     << mPressure);
    // mPressure still holds the value of the SWITCH job here. After a SWITCH with 40 and a DONE
    // with 60, partners get RS_EV_SET_LIMIT with 60, then RS_EV_RESTORE_FLOW with 40, and only
    // then does mPressure become 60.
    sendAllPartners(RS_EV_RESTORE_FLOW, mPressure);
    // A switch that ends before its partners confirmed (an aborted one) is released to nobody.
    mPendingSwitch.reset();
    mOwnSwitchPending = false;
    mSwitchIsOwn = false;
    mPressure = p;
    mState = STATE_LIMIT_SET;
}

// Runs one step of the limit sequence: INIT sets a limit, SWITCH opens a switch and DONE ends it.
// A null signal marks a job of the debug command. SWITCH needs STATE_LIMIT_SET and DONE needs
// STATE_SWITCHING; other states end in PANIC.
void PressureLimitCluster::handleJob(int32_t job, int32_t p, PressureLimitSignal* signal)
{
    // Takes ownership at once, so each return releases the signal unless SWITCH has moved it to
    // mPendingSwitch.
    SignalHandle<PressureLimitSignal> owned(signal);
    switch (job)
    {
    case PressureLimitSignal::INIT:
        // An INIT during a switch is ignored, since its limit would replace the pressure that
        // endSwitch sends with RS_EV_RESTORE_FLOW.
        if (mState == STATE_SWITCHING)
            return;
        mPressure = p;
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(PressureLimitSignal) receives job INIT and sends "
                                         << (p != 0 ? "RS_EV_SET_LIMIT" : "RS_EV_CLEAR_LIMIT")
                                         << " to all partners, pressure " << p);
        sendAllPartners(p != 0 ? RS_EV_SET_LIMIT : RS_EV_CLEAR_LIMIT, p);
        mState = STATE_LIMIT_SET;
        return;
    case PressureLimitSignal::SWITCH:
        // The valve's switch ends an open switch of the debug command as its DONE would.
        if (signal != nullptr && mState == STATE_SWITCHING && mSwitchIsOwn)
            endSwitch(0);
        if (mState != STATE_LIMIT_SET)
        {
            PANIC("unexpected job");
            return;
        }
        mPressure = p;
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(PressureLimitSignal) receives job SWITCH and sends "
                                            "RS_EV_REDUCE_FLOW to all partners, pressure "
                                         << p);
        sendAllPartners(RS_EV_REDUCE_FLOW, p);
        mState = STATE_SWITCHING;
        mPendingSwitch = std::move(owned);
        mSwitchIsOwn = signal == nullptr;
        mOwnSwitchPending = mSwitchIsOwn;
        // Needed here because with no connected partner no confirmation will ever arrive, and the
        // switch must complete now. It runs after the pending marks are set, as checkReply acts on
        // them.
        checkReply();
        return;
    case PressureLimitSignal::DONE:
        if (mState != STATE_SWITCHING)
        {
            PANIC("unexpected job");
            return;
        }
        endSwitch(p);
        return;
    default:
        return;
    }
}

// Mirrors the state rules of handleJob, so that a debug job at the wrong moment is refused instead
// of ending in PANIC. Unknown jobs are refused as well.
bool PressureLimitCluster::debugJobFits(int32_t job) const
{
    switch (job)
    {
    case PressureLimitSignal::INIT:
        return mState != STATE_SWITCHING;
    case PressureLimitSignal::SWITCH:
        return mState == STATE_LIMIT_SET;
    case PressureLimitSignal::DONE:
        // A switch of the valve is ended by the valve only.
        return mState == STATE_SWITCHING && mSwitchIsOwn;
    default:
        return false;
    }
}

// Answers the commands of this valve index by writing the result into the command itself, which
// sigHandler then returns. An ack of 0 means refused or unknown.
void PressureLimitCluster::handleCommand(TotabSignal& command)
{
    const RotaryValveTokens& tokens = RotaryValveTokens::forIndex(mValveIndex);
    const int32_t token = command.getToken();
    if (token == tokens.pvcSet)
    {
        // A value other than 0 turns the partner check off. The partners are compared only on a
        // change, so repeating the command does nothing.
        const bool off = command.getInt(0, 0) != 0;
        command.setAck(1);
        if (off != mPartnerCheckOff)
        {
            mPartnerCheckOff = off;
            comparePartnerLists();
        }
    }
    else if (token == tokens.dplpSet)
    {
        const char* text = command.getStr(0, 0);
        // A text that StringToSet refuses leaves the former list in force, so the connections need
        // no new comparison.
        if (mPartnerList->StringToSet(text != nullptr ? text : ""))
        {
            command.setAck(1);
            comparePartnerLists();
        }
        else
        {
            command.setReplyCode(RotaryValveCommandTable::REPLY_OUT_OF_RANGE);
            command.setAck(0);
        }
    }
    else if (token == tokens.pplp)
    {
        (void)command.setStr(joined(mAvailablePartners).c_str(), 0, 0);
        command.setAck(1);
    }
    else if (token == tokens.lplp)
    {
        std::set<std::string> names;
        for (const auto& [name, rsid] : mConnectedPartners)
            names.insert(name);
        (void)command.setStr(joined(names).c_str(), 0, 0);
        command.setAck(1);
    }
    else if (token == tokens.plds && mDebugServerFlag != -1)
    {
        // Only the stored flag changes here. It is read in init phase 6, so the debug server
        // starts or stays away from the next start on.
        const uint8_t flag = command.getInt(0, 0) != 0 ? 1 : 0;
        command.setAck(NVRAMHandler::instanceForCore()->write(mDebugServerFlag, &flag, 1) ? 1 : 0);
    }
    else if (token == tokens.plmt)
    {
        const int32_t job = command.getInt(0, 0);
        if (!debugJobFits(job))
        {
            TRACE_STREAM(scope, 1, GetName() << " refuses job " << job << " in state " << mState);
            command.setAck(0);
            return;
        }
        // The null signal marks the switch as the debug command's own, which allows the command to
        // end it later with DONE.
        handleJob(job, command.getInt(1, 0), nullptr);
        command.setAck(1);
    }
    else
        command.setAck(0);
}
