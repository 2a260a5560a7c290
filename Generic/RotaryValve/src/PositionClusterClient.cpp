/*
 * Switches one valve together with the same kind of valve in partner modules. A configured partner
 * list is matched with the modules reported as available, connections are opened and closed
 * through the Remote process, and a trigger reports when the set becomes complete or incomplete. A
 * switch then runs in two rounds over the connected members: prepare until they are ready, request
 * until they are done. Replies come back as later signals, so progress is kept in switchState,
 * switchRequests and switchingPartners between calls of sigHandler.
 */
#include "PositionClusterClient.h"

#include "Assertion.h"
#include "ConnectSig.h"
#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "GenericUtils.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "PositionClusterClientSignal.h"
#include "RBERegistrationSignal.h"
#include "RegUserSig.h"
#include "RemotePartnerList.h"
#include "RemoteValvePositionSig.h"
#include "RotaryValveCommandTable.h"
#include "RotaryValveTokens.h"
#include "RuleBaseEntry.h"
#include "ServiceAvailableSig.h"
#include "ServiceInfoSig.h"
#include "StateChangeAction.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VersionInfo.h"

namespace
{
TraceScope scope("PositionClusterClient");

// These tables are read with the valve index without a range check, so the index must be 0, 1 or
// 2.
constexpr const char* NAMES[] = {"ValvePathClient", "ValvePath1Client", "ValvePath2Client"};
constexpr const char* SERVICES[] = {"ValvePath", "ValvePath1", "ValvePath2"};
// Index 0 and index 1 share triggers 388 and 389 and condition 196; index 2 has its own set, 390,
// 391 and 197.
constexpr int32_t COMPLETE_TRIGGER[] = {388, 388, 390};
constexpr int32_t INCOMPLETE_TRIGGER[] = {389, 389, 391};
constexpr uint32_t CONDITION[] = {196, 196, 197};
constexpr size_t MODULE_LENGTH = 17;
constexpr uint16_t REPLY_OUT_OF_RANGE = 502;
constexpr uint16_t REPLY_MASTER_REFUSED = 850;

constexpr int32_t RS_EV_PREPARE_SWITCH = 0;
constexpr int32_t RS_EV_SWITCH_READY = 1;
constexpr int32_t RS_EV_REQUEST_SWITCH = 2;
constexpr int32_t RS_EV_SWITCH_DONE = 3;
constexpr int32_t RS_EV_ABORT_SWITCH = 4;
constexpr int32_t RS_EV_SWITCH_ERROR = 5;
// Each position event has a path twin PATH_EVENTS higher: prepare is 0 for a position and 6 for a
// path, error is 5 and 11.
constexpr int32_t PATH_EVENTS = 6;

// The partner key of a valve service of a module: the module, and "-n" for the services "ValvePathn".
std::string keyOf(const std::string& service, const std::string& module)
{
    // The service must not be empty, because back() needs a character. "ValvePath2" with module M
    // gives "M-2"; "ValvePath" ends in a letter and gives M alone.
    const char last = service.back();
    return last >= '1' && last <= '9' ? module + "-" + last : module;
}

// Reverses keyOf by length: 17 characters mean "ValvePath", and 19 characters ending in "-2" mean
// "ValvePath2". The module part itself is not examined.
std::string serviceOfKey(const std::string& key)
{
    if (key.size() == MODULE_LENGTH)
        return SERVICES[0];
    if (key.size() != MODULE_LENGTH + 2)
    {
        PANIC("unexpected size");
        return {};
    }
    return std::string(SERVICES[0]) + key.back();
}

// The set keeps the keys sorted and unique, so equal sets give equal text: B and A become "A;B",
// and an empty set becomes an empty string.
std::string joined(const std::set<std::string>& keys)
{
    std::string text;
    for (const std::string& key : keys)
        text += (text.empty() ? "" : ";") + key;
    return text;
}
}  // namespace

// ownKey has the same form as the keys from keyOf, with "-1" or "-2" for the higher indexes, so
// that the own module can be found in partner lists by plain comparison.
PositionClusterClient::PositionClusterClient(int32_t valveIndex)
    : AppProcess(processName(valveIndex), PRIORITY, STACK_SIZE, 1),
      index(valveIndex),
      ownKey(VersionInfo::GetType() + ":" + VersionInfo::GetSerialNumber() +
             (valveIndex == 0 ? "" : "-" + std::to_string(valveIndex))),
      partnerList(std::make_unique<RemotePartnerList>(MAX_PARTNERS, false))
{
}

// Ends the process in the destructor body, while the members that its handlers use still exist.
PositionClusterClient::~PositionClusterClient()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // no time limit: false only for the caller itself
}

const char* PositionClusterClient::processName(int32_t valveIndex)
{
    return NAMES[valveIndex];
}

// Must be called before init phase 2; setUpEventControl panics and registers nothing if the ids
// are not set by then.
void PositionClusterClient::setClusterEventIds(int32_t a, int32_t b, int32_t c, int32_t d)
{
    clusterEventIds[0] = a;
    clusterEventIds[1] = b;
    clusterEventIds[2] = c;
    clusterEventIds[3] = d;
    eventControlConfigured = true;
}

// The phases build on each other: phase 1 looks up the process ids, and phase 6 sends signals to
// them. The base handler gets the signal last, in handled and unhandled phases alike.
void PositionClusterClient::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        remotePid = signal->getPid("Remote");
        valvePid = signal->getPid(RotaryValveCommandTable::valveProcessName(index));
        RotaryValveCommandTable::registerPartnerParameter(index, GetName().c_str());
        break;
    case 2:
        setUpEventControl(signal->getPid("EventController"));
        break;
    case 6:
    {
        // Registers as a user of all three services, not only the one of this index, because a
        // partner key may name any of them through its suffix.
        auto* user = new RegUserSig;
        for (const char* service : SERVICES)
            user->addService(service);
        OSUtil::Send(user, remotePid);
        std::set<std::string> partners;
        partnerList->getSet(partners);
        // The partner list can already be filled here. The valve is then told directly that it is
        // master, without the query that setPartnerList sends, and the cluster starts as
        // incomplete since partners still have to connect.
        if (!partners.empty())
        {
            EventController::sendTrigger(INCOMPLETE_TRIGGER[index]);
            OSUtil::Send(new PositionClusterClientSignal(PositionClusterClientSignal::TYPE_MASTER_ON), valvePid);
        }
        else
            EventController::sendTrigger(COMPLETE_TRIGGER[index]);
        break;
    }
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void PositionClusterClient::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
        RotaryValveCommandTable::unregisterPartnerParameter(index, GetName().c_str());
    AppProcess::DefaultDeInitHandler(signal);
}

void PositionClusterClient::setUpEventControl(int32_t eventControllerPid)
{
    if (!eventControlConfigured)
    {
        PANIC("event control not configured");
        return;
    }
    // The incomplete trigger sets the condition and the complete trigger clears it, so both rules
    // must use the same number. For index 2, trigger 391 sets condition 197 and trigger 390 clears
    // it.
    const uint32_t condition = CONDITION[index];
    auto* complete = new RuleBaseEntry(COMPLETE_TRIGGER[index]);
    complete->addAction(new ClearCondition(condition));
    OSUtil::Send(new RBERegistrationSignal(complete), eventControllerPid);
    auto* incomplete = new RuleBaseEntry(INCOMPLETE_TRIGGER[index]);
    incomplete->addAction(new SetCondition(condition));
    OSUtil::Send(new RBERegistrationSignal(incomplete), eventControllerPid);
    const std::string name = std::string(SERVICES[index]) + "Cluster";
    GenericUtils::RegisterNotReadyCondition(name, condition, static_cast<uint32_t>(clusterEventIds[0]), -1);
    // The order of the ids matters: the first one belongs to the not-ready condition above, and
    // the filter takes the fourth, third and second.
    GenericUtils::RegisterFilter(name, condition, clusterEventIds[3], clusterEventIds[2], clusterEventIds[1], name, -1);
}

// Signals from the Remote process are held by a SignalHandle while they are handled. Commands and
// switch targets instead return to their senders, carrying the result that the handler wrote into
// them.
void PositionClusterClient::sigHandler(SigBase* signal)
{
    if (auto* answer = signalCast<ConnectSig>(signal))
    {
        SignalHandle<ConnectSig> owned(answer);
        onConnect(*answer);
    }
    else if (auto* notice = signalCast<DisconnectSig>(signal))
    {
        SignalHandle<DisconnectSig> owned(notice);
        onDisconnect(*notice);
    }
    else if (auto* info = signalCast<ServiceInfoSig>(signal))
    {
        SignalHandle<ServiceInfoSig> owned(info);
        onServiceInfo(*info);
    }
    else if (signalCast<ServiceAvailableSig>(signal) != nullptr)
    {
        SignalHandle<> owned(signal);
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(ServiceAvailableSig) checks all missing partners");
        comparePartnerLists();
    }
    else if (auto* reply = signalCast<RemoteValvePositionSig>(signal))
    {
        SignalHandle<RemoteValvePositionSig> owned(reply);
        onMemberReply(*reply);
    }
    else if (auto* clientSignal = signalCast<PositionClusterClientSignal>(signal))
    {
        // A master query was sent by this client and comes back with the valve's answer, so it
        // ends here. The other types go to onTarget and return to the valve with the accepted
        // flag.
        if (clientSignal->GetType() == PositionClusterClientSignal::TYPE_MASTER_QUERY)
            onMasterAnswer(SignalHandle<PositionClusterClientSignal>(clientSignal)->getAccepted());
        else
        {
            onTarget(*clientSignal);
            clientSignal->ReturnToSender();
        }
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        // A partner list that waits for the valve's answer, or comes behind one, is answered later.
        if (command->getToken() == RotaryValveTokens::forIndex(index).dvpmSet)
        {
            // Only the first held list starts the work. A later one waits until the lists before
            // it are answered, so lists take effect in the order they arrive.
            heldLists.emplace_back(command);
            if (heldLists.size() == 1)
                takeHeldLists();
            return;
        }
        handleCommand(*command);
        command->ReturnToSender();
    }
    else
        handleSystemSignal(signal);
}

// requiredPartners adds the own module to the connections, so it is taken out again before a list
// is shown to a user.
std::string PositionClusterClient::listWithoutOwn(const std::set<std::string>& keys) const
{
    std::set<std::string> others = keys;
    others.erase(ownKey);
    return joined(others);
}

// Answers the two read-only lists: pvpm gives the modules last reported as available, lvpm the
// keys in mConnectedPartners. That map also holds partners whose connection has been asked for but
// not yet answered. Other tokens are acknowledged with 0.
void PositionClusterClient::handleCommand(TotabSignal& command)
{
    const RotaryValveTokens& tokens = RotaryValveTokens::forIndex(index);
    const int32_t token = command.getToken();
    if (token == tokens.pvpm)
    {
        (void)command.setStr(listWithoutOwn(possiblePartners).c_str(), 0, 0);
        command.setAck(1);
    }
    else if (token == tokens.lvpm)
    {
        std::set<std::string> keys;
        for (const auto& [key, rsid] : mConnectedPartners)
            keys.insert(key);
        (void)command.setStr(listWithoutOwn(keys).c_str(), 0, 0);
        command.setAck(1);
    }
    else
        command.setAck(0);
}

// Works through the held lists until one needs the valve's answer. That one stays at the front,
// where onMasterAnswer expects it, and onMasterAnswer calls this method again for the rest.
void PositionClusterClient::takeHeldLists()
{
    while (!heldLists.empty())
    {
        if (!setPartnerList(*heldLists.front()))
            return;
        // release() gives up ownership before the signal is returned, so pop_front removes an
        // empty holder and leaves the signal alone.
        heldLists.front().release()->ReturnToSender();
        heldLists.pop_front();
    }
}

// Finishes the list at the front of heldLists, the one that caused the query. After a refusal the
// old, empty partner list stays in place, so the next held list with partners asks the valve
// again.
void PositionClusterClient::onMasterAnswer(bool accepted)
{
    TRACE_STREAM(scope, 1, GetName() << " checks about becoming master, reply is " << (accepted ? "OK" : "error"));
    if (heldLists.empty())
        return;
    TotabSignal& command = *heldLists.front();
    if (accepted)
    {
        // The valve is told that it is master before the list is taken, because takeList can
        // already lead to TYPE_PARTNERS_COMPLETE.
        OSUtil::Send(new PositionClusterClientSignal(PositionClusterClientSignal::TYPE_MASTER_ON), valvePid);
        takeList(command);
    }
    else
    {
        command.setReplyCode(REPLY_MASTER_REFUSED);
        command.setAck(0);
    }
    heldLists.front().release()->ReturnToSender();
    heldLists.pop_front();
    takeHeldLists();
}

// Stores the list and brings the connections in line with it. A null string counts as an empty
// list, which disconnects all partners.
void PositionClusterClient::takeList(TotabSignal& command)
{
    const char* given = command.getStr(0, 0);
    (void)partnerList->StringToSet(given != nullptr ? given : "");  // checked before
    comparePartnerLists();
    command.setAck(1);
}

// Returns true when the command has its answer, whether taken or refused, and false when it must
// stay held until the valve replies to the master query.
bool PositionClusterClient::setPartnerList(TotabSignal& command)
{
    const char* given = command.getStr(0, 0);
    const std::string text = given != nullptr ? given : "";
    // The own key is searched as a substring, so for index 0, whose key has no suffix, an entry
    // such as the own module with "-1" is refused too.
    if (text.find(ownKey) != std::string::npos || !partnerList->check(text))
    {
        command.setReplyCode(REPLY_OUT_OF_RANGE);
        command.setAck(0);
        return true;
    }
    std::set<std::string> old;
    partnerList->getSet(old);
    // The text is parsed into a separate list because partnerList must keep its old content until
    // the valve has agreed.
    RemotePartnerList candidate(MAX_PARTNERS, false);
    (void)candidate.StringToSet(text);  // checked above
    std::set<std::string> wanted;
    candidate.getSet(wanted);
    // Only the step from no partners to some needs the valve's consent. Going from A to A and B is
    // taken at once, and going from A to none tells the valve that it is no longer master.
    if (old.empty() && !wanted.empty())
    {
        // The valve answers in its own handler; the client does not wait for it, since the valve may be
        // waiting for the client itself.
        OSUtil::Send(new PositionClusterClientSignal(PositionClusterClientSignal::TYPE_MASTER_QUERY), valvePid);
        return false;
    }
    if (!old.empty() && wanted.empty())
        OSUtil::Send(new PositionClusterClientSignal(PositionClusterClientSignal::TYPE_MASTER_OFF), valvePid);
    takeList(command);
    return true;
}

// Rebuilds possiblePartners from each report. A partner missing from the new report keeps its
// connection here, since comparePartnerLists disconnects only what the configured list no longer
// requires; a DisconnectSig removes a lost one.
void PositionClusterClient::onServiceInfo(const ServiceInfoSig& info)
{
    possiblePartners.clear();
    for (const char* service : SERVICES)
    {
        const size_t count = info.countModules(service);
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(ServiceInfoSig) receives " << count << " modules for service "
                                         << service);
        for (size_t i = 0; i < count; ++i)
        {
            const std::string module = info.moduleId(service, i);
            // Module ids are 17 characters; a broker that reports another is not followed.
            if (module.size() != MODULE_LENGTH)
            {
                TRACE_STREAM(scope, 1, GetName() << " sigHandler(ServiceInfoSig) ignores module " << module);
                continue;
            }
            const std::string key = keyOf(service, module);
            possiblePartners.insert(key);
            TRACE_STREAM(scope, 1, "    " << key);
        }
    }
    comparePartnerLists();
}

// The own module is connected and switched like the others, but only when there are others: a list
// of A and B requires A, B and the own key, while an empty list requires nothing.
std::set<std::string> PositionClusterClient::requiredPartners() const
{
    std::set<std::string> required;
    partnerList->getSet(required);
    if (!required.empty())
        required.insert(ownKey);
    return required;
}

// The request at the front decides between position and path numbers, so this must be called
// before that request is removed. For a path, RS_EV_REQUEST_SWITCH becomes 2 + 6 = 8.
int32_t PositionClusterClient::frontEvent(int32_t positionEvent) const
{
    return !switchRequests.empty() && switchRequests.front().isPath ? positionEvent + PATH_EVENTS : positionEvent;
}

// The first loop strikes known partners off the required set and drops those not in it; what is
// left is new. With A and B known and B and C required, A is disconnected, B is kept and C is
// asked for.
void PositionClusterClient::comparePartnerLists()
{
    std::set<std::string> required = requiredPartners();
    for (auto entry = mConnectedPartners.begin(); entry != mConnectedPartners.end();)
    {
        if (required.erase(entry->first) != 0)
        {
            ++entry;
            continue;
        }
        // The rsid is copied first because erasing the entry makes it unreadable, and the signals
        // below still need it.
        const uint16_t rsid = entry->second;
        TRACE_STREAM(scope, 1, GetName() << " comparePartnerLists disconnects from " << entry->first << "(" << rsid << ")");
        entry = mConnectedPartners.erase(entry);
        switchingPartners.erase(rsid);
        // The abort is sent ahead of the DisconnectSig because it is addressed by the same rsid,
        // which the disconnect ends.
        if (!switchRequests.empty())
        {
            auto* abort = new RemoteValvePositionSig;
            abort->rsid = rsid;
            abort->setEvent(frontEvent(RS_EV_ABORT_SWITCH));
            abort->setPosition(switchRequests.front().value);
            OSUtil::Send(abort, remotePid);
        }
        OSUtil::Send(new DisconnectSig(rsid), remotePid);
        // The dropped partner may have been the last one still awaited, so the round is checked
        // again. This call does not change mConnectedPartners, which keeps the loop's iterator
        // valid.
        checkSwitchingPartners();
    }
    for (const std::string& key : required)
    {
        // A required partner that is not reported yet is skipped; the next service report runs
        // this comparison again.
        if (possiblePartners.count(key) == 0)
            continue;
        TRACE_STREAM(scope, 1, GetName() << " comparePartnerLists connects to " << key);
        // An rsid of 0 marks a connection that is asked for but not answered. The entry also stops
        // a later comparison from asking for the same partner twice.
        mConnectedPartners[key] = 0;
        OSUtil::Send(new ConnectSig(serviceOfKey(key), key.substr(0, MODULE_LENGTH)), remotePid);
    }
    checkAllPartnersConnected();
}

void PositionClusterClient::onConnect(const ConnectSig& answer)
{
    if (answer.moduleId.size() != MODULE_LENGTH || answer.serviceName.empty())
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(ConnectSig) ignores module " << answer.moduleId);
        return;
    }
    const std::string key = keyOf(answer.serviceName, answer.moduleId);
    // Erasing the entry lets the next comparison ask again. Completeness is not checked, because a
    // pending entry with rsid 0 already counts as not connected.
    if (answer.rsid == 0 || answer.result != 0)
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(ConnectSig) " << key << " rejected reply and is erased");
        mConnectedPartners.erase(key);
        return;
    }
    TRACE_STREAM(scope, 1, GetName() << " sigHandler(ConnectSig) " << key << " is added to connected partners");
    const auto entry = mConnectedPartners.find(key);
    if (entry == mConnectedPartners.end())
    {
        // No longer wanted since it was asked for: the connection would hold the member locked.
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(ConnectSig) disconnects " << key << ", no longer a partner");
        OSUtil::Send(new DisconnectSig(answer.rsid), remotePid);
        return;
    }
    entry->second = answer.rsid;
    checkAllPartnersConnected();
}

// Pending entries all carry rsid 0, so a notice with 0 must not match one. The method returns
// right after the removal, since the erased iterator cannot be advanced.
void PositionClusterClient::onDisconnect(const DisconnectSig& notice)
{
    for (auto entry = mConnectedPartners.begin(); entry != mConnectedPartners.end(); ++entry)
    {
        if (entry->second != notice.rsid || notice.rsid == 0)
            continue;
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(DisconnectSig) removes " << notice.rsid
                                         << " from mConnectedPartners");
        mConnectedPartners.erase(entry);
        checkAllPartnersConnected();
        // The lost member leaves the running round before the check, which would otherwise go on
        // waiting for its reply.
        switchingPartners.erase(notice.rsid);
        checkSwitchingPartners();
        return;
    }
}

// The set is complete when each required key has a connection with an rsid other than 0; with no
// partners configured it is complete as well.
void PositionClusterClient::checkAllPartnersConnected()
{
    bool complete = true;
    for (const std::string& key : requiredPartners())
    {
        const auto entry = mConnectedPartners.find(key);
        if (entry == mConnectedPartners.end() || entry->second == 0)
        {
            TRACE_STREAM(scope, 1, GetName() << " checkAllPartnersConnected returns false because " << key
                                             << " not connected");
            complete = false;
            break;
        }
    }
    // Only a change is reported, so repeated checks send no further triggers and the valve hears
    // TYPE_PARTNERS_COMPLETE once per transition.
    if (complete == allPartnersConnected)
        return;
    TRACE_STREAM(scope, 1, GetName() << " checkAllPartnersConnected changes from " << allPartnersConnected << " to "
                                     << complete);
    allPartnersConnected = complete;
    EventController::sendTrigger(complete ? COMPLETE_TRIGGER[index] : INCOMPLETE_TRIGGER[index]);
    if (complete)
        OSUtil::Send(new PositionClusterClientSignal(PositionClusterClientSignal::TYPE_PARTNERS_COMPLETE), valvePid);
}

// Writes into the signal whether the switch is taken. It is refused without partners or while one
// is missing; a request that only joins the queue counts as accepted.
void PositionClusterClient::onTarget(PositionClusterClientSignal& target)
{
    const int32_t type = target.GetType();
    if (type != PositionClusterClientSignal::TYPE_SWITCH && type != PositionClusterClientSignal::TYPE_SWITCH_PATH)
    {
        PANIC("unexpected type");
        return;
    }
    const bool isPath = type == PositionClusterClientSignal::TYPE_SWITCH_PATH;
    const char* typeName = isPath ? "TYPE_SWITCH_PATH" : "TYPE_SWITCH";
    std::set<std::string> partners;
    partnerList->getSet(partners);
    if (partners.empty())
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(PositionClusterClientSignal) receives " << typeName
                                         << " but has no connected partners, ignored");
        target.setAccepted(false);
        return;
    }
    target.setAccepted(allPartnersConnected);
    if (!allPartnersConnected)
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(PositionClusterClientSignal) receives TYPE_SWITCH but not all"
                                            " partners are connected, ignored");
        return;
    }
    SwitchRequest request;
    request.value = target.getValue();
    request.isPath = isPath;
    // The signal returns to the valve at once, while the sync must last until the switch ends, so
    // its ownership moves into the queued request.
    request.sync.reset(target.takeSync());
    switchRequests.push_back(std::move(request));
    // switchState is 0 when idle, 1 while waiting for ready and 2 while waiting for done. In
    // states 1 and 2 the request waits until checkSwitchingPartners ends the current switch.
    if (switchState != 0)
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(PositionClusterClientSignal) receives " << typeName
                                         << " and pushes into queue");
        return;
    }
    TRACE_STREAM(scope, 1, GetName() << " sigHandler(PositionClusterClientSignal) receives " << typeName
                                     << " and notifies to switching partners");
    // In the idle state the queue was empty before this request, so the front used below is the
    // request just added.
    copySwitchingPartners();
    switchState = 1;
    sendToSwitchingPartners(frontEvent(RS_EV_PREPARE_SWITCH), switchRequests.front().value);
}

// Fixes the members of one switch. A partner that connects during the switch is not added to it
// and takes part from the next one on; pending partners have no usable rsid and are left out.
void PositionClusterClient::copySwitchingPartners()
{
    switchingPartners.clear();
    for (const auto& [key, rsid] : mConnectedPartners)
    {
        if (rsid == 0)
            continue;
        TRACE_STREAM(scope, 1, GetName() << " copySwitchingPartners copies partner " << rsid);
        switchingPartners[rsid] = Member{};
    }
}

void PositionClusterClient::sendToSwitchingPartners(int32_t event, uint8_t value)
{
    for (auto& [rsid, member] : switchingPartners)
    {
        if (event < PATH_EVENTS)
            TRACE_STREAM(scope, 1, GetName() << " sendToSwitchingPartners sends position " << int{value} << " - 1 to RSID "
                                             << rsid);
        else
            TRACE_STREAM(scope, 1, GetName() << " sendToSwitchingPartners sends path " << int{value} << " to RSID " << rsid);
        // Each round starts with every member waiting and not ok, so an answer from the previous
        // round cannot count for this one.
        member = Member{true, false};
        auto* message = new RemoteValvePositionSig;
        message->rsid = rsid;
        message->setEvent(event);
        message->setPosition(value);
        OSUtil::Send(message, remotePid);
    }
}

// Takes a reply only from a member of the running switch and only in the state it belongs to, then
// lets checkSwitchingPartners decide on the next step.
void PositionClusterClient::onMemberReply(const RemoteValvePositionSig& reply)
{
    const int32_t event = reply.getEvent();
    const char* name = RemoteValvePositionSig::eventName(event);
    const auto member = switchingPartners.find(reply.rsid);
    if (member == switchingPartners.end())
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(RemoteValvePositionSig) receives " << name << " for RSID "
                                         << reply.rsid << " which is an unknown switching partner");
        return;
    }
    // Path replies are folded onto the position numbers so that one switch serves both: event 9
    // becomes 3, RS_EV_SWITCH_DONE.
    const int32_t kind = event >= PATH_EVENTS ? event - PATH_EVENTS : event;
    int32_t validState = -1;
    bool ok = true;
    switch (kind)
    {
    case RS_EV_SWITCH_READY:
        validState = 1;
        break;
    case RS_EV_SWITCH_DONE:
        validState = 2;
        break;
    case RS_EV_SWITCH_ERROR:
        validState = 1;
        ok = false;
        break;
    default:
        // Members answer with ready, done and error only.
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(RemoteValvePositionSig) receives " << name << " from RSID "
                                         << reply.rsid << ", ignored");
        return;
    }
    // Ready and error count only in state 1, done only in state 2. A ready that arrives after an
    // abort finds state 0 and changes nothing.
    if (event > RS_EV_SWITCH_ERROR + PATH_EVENTS || switchState != validState)
    {
        TRACE_STREAM(scope, 1, GetName() << " sigHandler(RemoteValvePositionSig) receives " << name << " from RSID "
                                         << reply.rsid << ", ignored because of state");
        return;
    }
    member->second = Member{false, ok};
    TRACE_STREAM(scope, 1, GetName() << " sigHandler(RemoteValvePositionSig) receives " << name << " from RSID "
                                     << reply.rsid << " and checks switching partners");
    checkSwitchingPartners();
}

// Needs a non-empty queue. The sync is released before it is sent, so removing the request does
// not delete it.
void PositionClusterClient::finishFrontRequest()
{
    SwitchRequest& front = switchRequests.front();
    if (front.sync != nullptr)
        front.sync.release()->Send(0);
    switchRequests.pop_front();
}

// Moves the switch on once no member is waiting, and is called after each reply and each lost
// partner. State 1 leads to the request round or back to idle, state 2 ends the switch.
void PositionClusterClient::checkSwitchingPartners()
{
    for (const auto& [rsid, member] : switchingPartners)
    {
        if (member.waiting)
        {
            TRACE_STREAM(scope, 1, GetName() << " checkSwitchingPartners still waiting for replies");
            return;
        }
    }
    // Without members this stays true, which is why state 1 tests for an empty set before it goes
    // on to the request round.
    bool allOk = true;
    for (const auto& [rsid, member] : switchingPartners)
        allOk = allOk && member.ok;
    const uint8_t value = switchRequests.empty() ? 0 : switchRequests.front().value;
    switch (switchState)
    {
    case 0:
        TRACE_STREAM(scope, 1, GetName() << " checkSwitchingPartners changes is in state idle and has nothing to do");
        return;
    case 1:
        if (allOk && switchingPartners.empty())
        {
            TRACE_STREAM(scope, 1, GetName() << " checkSwitchingPartners changes state from preparing to idle because all"
                                                " partners gone");
            switchState = 0;
        }
        else if (allOk)
        {
            TRACE_STREAM(scope, 1, GetName() << " checkSwitchingPartners changes state from preparing to switching");
            switchState = 2;
            sendToSwitchingPartners(frontEvent(RS_EV_REQUEST_SWITCH), value);
            // The request stays at the front for the second round, so the clean-up below must not
            // run yet.
            return;
        }
        else
        {
            TRACE_STREAM(scope, 1, GetName() << " checkSwitchingPartners changes state from preparing to idle because of"
                                                " reply error from switching partner");
            switchState = 0;
            // The abort goes to all members, including those that were ready. It needs the front
            // request for its event number and so comes before that request is finished; replies
            // to it are not awaited.
            sendToSwitchingPartners(frontEvent(RS_EV_ABORT_SWITCH), value);
        }
        break;
    // Reached when the remaining members are done or have all left.
    case 2:
        TRACE_STREAM(scope, 1, GetName() << " checkSwitchingPartners changes state from switching to idle");
        switchState = 0;
        break;
    default:
        PANIC("unexpected state");
        return;
    }
    // The switch is over: its command completes; of the waiting ones only the newest is carried out.
    if (!switchRequests.empty())
        finishFrontRequest();
    // With B, C and D queued behind the finished request, B and C are finished without being sent
    // to a member and D is started.
    while (switchRequests.size() > 1)
        finishFrontRequest();
    if (switchRequests.empty())
        return;
    TRACE_STREAM(scope, 1, GetName() << " checkSwitchingPartners changed state to idle and sends next job");
    // The members are collected anew, so partners that connected or left since the last switch are
    // taken into account.
    copySwitchingPartners();
    switchState = 1;
    sendToSwitchingPartners(frontEvent(RS_EV_PREPARE_SWITCH), switchRequests.front().value);
}
