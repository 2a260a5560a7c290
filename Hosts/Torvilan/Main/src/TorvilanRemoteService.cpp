#include "TorvilanRemoteService.h"

#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "RegServiceSig.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "RequestConnectSig.h"
#include "SignalHandle.h"
#include "SolventStateEventMachines.h"
#include "TorvilanDebugClient.h"
#include "Trace.h"
#include "TraceScope.h"

#include <iterator>

namespace
{
TraceScope scope("TorvilanRemoteService");

constexpr const char* SERVICE = "Torvilan";
constexpr const char* EVENT_CONTROLLER = "EventController";
constexpr const char* PART_PROCESSES[TorvilanRemoteService::PART_COUNT] = {"TorvilanSSV", "PurgePump", "RotaryValve1",
                                                                           "RotaryValve2"};
constexpr int32_t TRIGGER_REMOTE_CLEAR = 613;
constexpr int32_t EVENT_LEAK_ON = 134;
constexpr int32_t EVENT_LEAK_OFF = 135;
constexpr int32_t EVENT_FAN_FAILED = 136;
constexpr int32_t EVENT_FAN_OK = 137;

constexpr const char* P = "TorvilanRemoteService::sigHandler(RemoteTorvilanCommandSig) receives ";
constexpr const char* Q = "TorvilanRemoteService::sigHandler(RemoteTorvilanEventSig) receives ";

constexpr uint32_t HOME_VALUES = 4;
constexpr uint32_t QUERY = 1;

// A "NEED:" parameter of the event controller: its set and query forms and its home instruction.
ParameterDescription needParameter(const char* set, int32_t setToken, const char* query, int32_t queryToken,
                                   const char* const* home)
{
    return {ParameterDescription::KIND_BASIC,
            ParameterDescription::CATEGORY_HOME,
            1,
            0,
            2,
            {{ParameterDescription::ROLE_SET, set, HOME_VALUES, setToken},
             {ParameterDescription::ROLE_QUERY, query, QUERY, queryToken},
             {},
             {}},
            2,
            home};
}

const char* const NEED_SSV_HOME[] = {"NEED:SSV 0"};
const char* const NEED_PPMP_HOME[] = {"NEED:PPMP 0"};
const char* const NEED_VLV1_HOME[] = {"NEED:VLV1 0"};
const char* const NEED_VLV2_HOME[] = {"NEED:VLV2 0"};

// In the order of registration, built before main.
const ParameterDescription NEEDS[] = {
    needParameter("NEED:SSV <inout:Int_0_1>", 22900, "NEED:SSV? <out:Int_0_1>", 22901, NEED_SSV_HOME),
    needParameter("NEED:PPMP <inout:Int_0_1>", 22902, "NEED:PPMP? <out:Int_0_1>", 22903, NEED_PPMP_HOME),
    needParameter("NEED:VLV1 <inout:Int_0_1>", 22904, "NEED:VLV1? <out:Int_0_1>", 22905, NEED_VLV1_HOME),
    needParameter("NEED:VLV2 <inout:Int_0_1>", 22906, "NEED:VLV2? <out:Int_0_1>", 22907, NEED_VLV2_HOME),
};

const char* flag(bool value) { return value ? "true" : "false"; }

bool known(uint16_t hardware) { return hardware < TorvilanRemoteService::PART_COUNT; }

std::string hw(uint16_t hardware) { return RemoteTorvilanCommandSig::hardwareNameOf(hardware); }

// The commands that the holder may send while another command is outstanding.
bool passesThrough(uint16_t command)
{
    return command == RemoteTorvilanCommandSig::ABORT || command == RemoteTorvilanCommandSig::OFF;
}
}  // namespace

TorvilanRemoteService::TorvilanRemoteService()
    : AppProcess("TorvilanRemoteService", PRIORITY, STACK_SIZE, 1), debugClient(std::make_unique<TorvilanDebugClient>())
{
}

TorvilanRemoteService::~TorvilanRemoteService()
{
    (void)OSUtil::KillProcess(debugClient->GetPid(), OSUtil::WAIT_INFINITE);  // no time limit
    debugClient.reset();
}

void TorvilanRemoteService::Start()
{
    AppProcess::Start();
    debugClient->Start();
}

void TorvilanRemoteService::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        remoteHandler = signal->getPid("Remote");
        for (uint16_t h = 0; h < PART_COUNT; ++h)
            locks[h].hardwarePid = signal->getPid(PART_PROCESSES[h]);
        for (const ParameterDescription& need : NEEDS)
            ParameterHandler::registerParameter(&need, EVENT_CONTROLLER, nullptr, false, -1);
    }
    else if (signal->getPhase() == 2)
    {
        TorvilanDebugClient::registerCommands();
        defineSolventStateEventMachines(signal->getPid(EVENT_CONTROLLER));
        OSUtil::Send(new RegServiceSig(SERVICE), remoteHandler);
    }
    AppProcess::DefaultInitHandler(signal);
}

void TorvilanRemoteService::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        for (auto need = std::rbegin(NEEDS); need != std::rend(NEEDS); ++need)
            ParameterHandler::unregisterParameter(&*need, need->rows[0].token, EVENT_CONTROLLER);
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void TorvilanRemoteService::sigHandler(SigBase* signal)
{
    if (auto* request = signalCast<RequestConnectSig>(signal))
        onConnect(request);
    else if (auto* disconnect = signalCast<DisconnectSig>(signal))
    {
        SignalHandle<DisconnectSig> owned(disconnect);
        onDisconnect(*disconnect);
    }
    else if (auto* command = signalCast<RemoteTorvilanCommandSig>(signal))
    {
        // A partner's clear goes to the module's rules from any sender, and is never answered.
        if (command->getCommand() == RemoteTorvilanCommandSig::CLER)
        {
            command->free();
            EventController::sendTrigger(TRIGGER_REMOTE_CLEAR);
        }
        else if (command->getSender() == remoteHandler)
            onRequest(command);
        else
            onAnswer(command);
    }
    else if (auto* event = signalCast<RemoteTorvilanEventSig>(signal))
        onPartEvent(event);
    else if (auto* moduleEvent = signalCast<EventSignal>(signal))
    {
        SignalHandle<EventSignal> owned(moduleEvent);
        onModuleEvent(*moduleEvent);
    }
    else
        handleSystemSignal(signal);
}

void TorvilanRemoteService::onConnect(RequestConnectSig* request)
{
    const uint16_t r = request->rsid;
    partners[r] = request->moduleId;
    TRACE_STREAM(scope, 1,
                 "TorvilanRemoteService::sigHandler(RequestConnectSig) receives connection from " << request->moduleId
                                                                                                  << " RSID " << r);
    for (uint16_t h = 0; h < PART_COUNT; ++h)
        informPresent(r, h);
    sendCubeState(RemoteTorvilanEventSig::EV_LEAK, leakActive, r);
    sendCubeState(RemoteTorvilanEventSig::EV_FAN_FAILED, fanFailed, r);
    request->refused = 0;
    request->ReturnToSender();
}

void TorvilanRemoteService::onDisconnect(const DisconnectSig& notice)
{
    const uint16_t r = notice.rsid;
    TRACE_STREAM(scope, 1, "TorvilanRemoteService::sigHandler(DisconnectSig) receives disconnect from RSID " << r);
    for (uint16_t h = 0; h < PART_COUNT; ++h)
    {
        HardwareLock& lock = locks[h];
        if (lock.holder != r)
            continue;
        if (lock.mCommandPending)
        {
            lock.unlockPending = true;
            TRACE_STREAM(scope, 1, "    sets unlock pending for hardware " << hw(h));
        }
        else
        {
            sendUnlock(h, r);
            TRACE_STREAM(scope, 1, "    unlocks hardware " << hw(h));
        }
    }
    partners.erase(r);
}

void TorvilanRemoteService::onRequest(RemoteTorvilanCommandSig* request)
{
    const uint16_t h = request->getHardware();
    const uint16_t command = request->getCommand();
    const uint16_t r = request->rsid;
    auto reject = [&](const char* why, uint16_t code) {
        TRACE_STREAM(scope, 1, P << request->commandName() << " for hardware " << hw(h) << " and replies " << why);
        request->setReply(code);
        request->ReturnToSender();
    };
    auto passOn = [&](bool pending) {
        TRACE_STREAM(scope, 1,
                     P << request->commandName() << " for hardware " << hw(h) << " and forwards signal to hardware");
        if (pending)
            locks[h].mCommandPending = true;
        OSUtil::Send(request, locks[h].hardwarePid);
    };
    // A number beyond the module's parts names nothing that could be present.
    if (!known(h) || !parts[h].present)
    {
        reject("ERR_NOT_PRESENT", RemoteTorvilanCommandSig::ERR_NOT_PRESENT);
        return;
    }
    HardwareLock& lock = locks[h];
    if (command == RemoteTorvilanCommandSig::LOCK)
    {
        if (parts[h].mLocked)
            reject("ERR_LOCKED because of mLocked", RemoteTorvilanCommandSig::ERR_LOCKED);
        else if (lock.mCommandPending)
            reject("ERR_LOCKED because of mCommandPending", RemoteTorvilanCommandSig::ERR_LOCKED);
        else
        {
            // A partner that never connected is from now on one of the partners, with no module text.
            request->setModule(partners[r]);
            passOn(true);
        }
        return;
    }
    if (passesThrough(command))
    {
        if (r == lock.holder)
            passOn(false);
        else
            reject("ERR_NOT_LOCKEDD", RemoteTorvilanCommandSig::ERR_NOT_LOCKED);
        return;
    }
    if (r != lock.holder)
        reject("ERR_NOT_LOCKED", RemoteTorvilanCommandSig::ERR_NOT_LOCKED);
    else if (lock.mCommandPending)
        reject("ERR_BUSY", RemoteTorvilanCommandSig::ERR_BUSY);
    else
        passOn(true);
}

void TorvilanRemoteService::onAnswer(RemoteTorvilanCommandSig* answer)
{
    SignalHandle<RemoteTorvilanCommandSig> owned(answer);
    const uint16_t h = answer->getHardware();
    const uint16_t r = answer->rsid;
    if (!known(h))
    {
        TRACE_STREAM(scope, 1, P << answer->commandName() << " from unknown hardware " << h << " and deletes it");
        return;
    }
    HardwareLock& lock = locks[h];
    HardwarePartState& part = parts[h];
    switch (answer->getCommand())
    {
    case RemoteTorvilanCommandSig::UNLOCK:
        lock.mCommandPending = false;
        lock.unlockPending = false;
        if (r == 0)
        {
            TRACE_STREAM(scope, 1,
                         P << "internal UNLOCK from hardware " << hw(h) << " for RSID " << r
                           << ", deletes it and notifies partners");
            part.mLocked = true;
            lock.holder = 0;
        }
        else if (r == lock.holder)
        {
            TRACE_STREAM(scope, 1,
                         P << "external UNLOCK from hardware " << hw(h) << " for RSID " << r
                           << ", forwards it and notifies parnters");
            OSUtil::Send(owned.release(), remoteHandler);
            part.mLocked = false;
            lock.holder = 0;
        }
        else
            TRACE_STREAM(scope, 1,
                         P << "external UNLOCK from hardware " << hw(h) << " for obsolete RSID " << r
                           << " and deletes it");
        informOthersLocked(h, r);
        break;
    case RemoteTorvilanCommandSig::LOCK:
        if (answer->getReply() == RemoteTorvilanCommandSig::OK)
        {
            lock.holder = r;
            part.mLocked = true;
            TRACE_STREAM(scope, 1,
                         P << "LOCK with reply OK from hardware " << hw(h) << " for RSID " << r
                           << ", forwards it and notifies partners");
            informOthersLocked(h, r);
        }
        else
            TRACE_STREAM(scope, 1,
                         P << "LOCK with reply " << answer->replyName() << " from hardware " << hw(h) << " for RSID "
                           << r << " and forwards it");
        lock.mCommandPending = false;
        OSUtil::Send(owned.release(), remoteHandler);
        break;
    default:
        if (r != lock.holder)
        {
            TRACE_STREAM(scope, 1,
                         P << answer->commandName() << " from hardware " << hw(h) << " for obsolete RSID " << r);
            break;
        }
        TRACE_STREAM(scope, 1,
                     P << answer->commandName() << " from hardware " << hw(h) << " for RSID " << r
                       << " and forwards it");
        // An ABORT or OFF went past the outstanding command, whose own answer is still to come.
        if (!passesThrough(answer->getCommand()))
            lock.mCommandPending = false;
        OSUtil::Send(owned.release(), remoteHandler);
        break;
    }
    if (lock.unlockPending && !lock.mCommandPending)
    {
        TRACE_STREAM(scope, 1,
                     "TorvilanRemoteService::sigHandler(RemoteTorvilanCommandSig) send pending unlock to hardware "
                         << hw(h));
        lock.unlockPending = false;
        sendUnlock(h, lock.holder);
    }
}

void TorvilanRemoteService::onPartEvent(RemoteTorvilanEventSig* event)
{
    SignalHandle<RemoteTorvilanEventSig> owned(event);
    const uint16_t h = event->getHardware();
    switch (event->getEvent())
    {
    case RemoteTorvilanEventSig::EV_SSV_OVERCURRENT:
    {
        const uint16_t holder = locks[RemoteTorvilanCommandSig::SSV].holder;
        if (holder == 0)
        {
            TRACE_STREAM(scope, 1, Q << "EV_SSV_OVERCURRENT but has no connection");
            return;
        }
        TRACE_STREAM(scope, 1, Q << "EV_SSV_OVERCURRENT and forwards to RSID " << holder);
        sendToPartner(owned.release(), holder);
        return;
    }
    case RemoteTorvilanEventSig::EV_CONFIG:
    case RemoteTorvilanEventSig::EV_LOCK:
        if (!known(h))
        {
            TRACE_STREAM(scope, 1, Q << event->eventName() << " for unknown hardware " << h << " and deletes it");
            return;
        }
        break;
    default:
        TRACE_STREAM(scope, 1, Q << "unexpected event " << event->getEvent() << " and deletes it");
        return;
    }
    HardwarePartState& part = parts[h];
    if (event->getEvent() == RemoteTorvilanEventSig::EV_CONFIG)
    {
        part.present = event->getPresent();
        part.description = event->getText();
        part.mLocked = event->getLocked();
        part.configured = true;
        TRACE_STREAM(scope, 1, Q << "EV_CONFIG for hardware " << hw(h) << " and updates partners");
        for (const auto& [r, module] : partners)
            informPresent(r, h);
        return;
    }
    const bool locked = event->getLocked();
    if (locked == part.mLocked)
    {
        TRACE_STREAM(scope, 1, Q << "EV_LOCK(" << flag(locked) << ") for hardware " << hw(h) << " but is nothing new");
        return;
    }
    part.mLocked = locked;
    if (!locked)
        locks[h].holder = 0;
    TRACE_STREAM(scope, 1, Q << "EV_LOCK(" << flag(locked) << ") for hardware " << hw(h) << " und updates partners");
    informOthersLocked(h, 0);
}

void TorvilanRemoteService::onModuleEvent(const EventSignal& event)
{
    bool* state = nullptr;
    bool wanted = false;
    uint16_t kind = RemoteTorvilanEventSig::EV_LEAK;
    switch (event.getEventId())
    {
    case EVENT_LEAK_ON:
    case EVENT_LEAK_OFF:
        state = &leakActive;
        wanted = event.getEventId() == EVENT_LEAK_ON;
        break;
    case EVENT_FAN_FAILED:
    case EVENT_FAN_OK:
        state = &fanFailed;
        wanted = event.getEventId() == EVENT_FAN_FAILED;
        kind = RemoteTorvilanEventSig::EV_FAN_FAILED;
        break;
    default:
        return;
    }
    if (*state == wanted)
        return;
    *state = wanted;
    for (const auto& [r, module] : partners)
        sendCubeState(kind, wanted, r);
}

void TorvilanRemoteService::sendUnlock(uint16_t hardware, uint16_t rsid)
{
    locks[hardware].mCommandPending = true;
    auto* unlock = new RemoteTorvilanCommandSig(hardware, RemoteTorvilanCommandSig::UNLOCK);
    unlock->rsid = rsid;
    OSUtil::Send(unlock, locks[hardware].hardwarePid);
}

void TorvilanRemoteService::informLocked(uint16_t rsid, uint16_t hardware) const
{
    const HardwarePartState& part = parts[hardware];
    if (!part.configured || !part.present)
        return;
    TRACE_STREAM(scope, 2,
                 "TorvilanRemoteService informs RSID " << rsid << " of new locked state of hardware " << hw(hardware));
    sendToPartner(new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_LOCK, hardware, part.mLocked), rsid);
}

void TorvilanRemoteService::informPresent(uint16_t rsid, uint16_t hardware) const
{
    const HardwarePartState& part = parts[hardware];
    if (!part.configured)
        return;
    TRACE_STREAM(scope, 2,
                 "TorvilanRemoteService informs RSID " << rsid << " of new present state of hardware " << hw(hardware));
    sendToPartner(new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_CONFIG, hardware, part.mLocked, part.present,
                                             part.description),
                  rsid);
}

void TorvilanRemoteService::informOthersLocked(uint16_t hardware, uint16_t except) const
{
    for (const auto& [r, module] : partners)
        if (r != except)
            informLocked(r, hardware);
}

void TorvilanRemoteService::sendToPartner(RemoteTorvilanEventSig* event, uint16_t rsid) const
{
    event->rsid = rsid;
    OSUtil::Send(event, remoteHandler);
}

void TorvilanRemoteService::sendCubeState(uint16_t event, bool state, uint16_t rsid) const
{
    TRACE_STREAM(scope, 1,
                 "TorvilanRemoteService sends "
                     << (event == RemoteTorvilanEventSig::EV_LEAK ? "EV_LEAK(" : "EV_FAN_FAILED(") << flag(state)
                     << ") to RSID " << rsid);
    sendToPartner(new RemoteTorvilanEventSig(event, state), rsid);
}
