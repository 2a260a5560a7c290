#include "TorvilanSSV.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "SSVUpdateSignal.h"
#include "SyntaxTableEntry.h"
#include "TorvilanMain.h"
#include "TorvilanSSVSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scope("TorvilanSSV");

constexpr const char* NAME = "TorvilanSSV";
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t HOME_VALUES = 0x4;
constexpr uint32_t CONTROL = 0x4000;
constexpr int32_t DISTRIBUTION_MODE = 3;
constexpr uint8_t PAYLOAD_LENGTH = 3;
constexpr int32_t STORE_MODE = 2;
constexpr int32_t EVENT_TYPE_V = 'V';

constexpr int32_t TOKEN_LOCKER = 22700;
constexpr int32_t TOKEN_SET_A = 22703;
constexpr int32_t TOKEN_ACTUAL_A = 22704;
constexpr int32_t TOKEN_SET_B = 22707;
constexpr int32_t TOKEN_ACTUAL_B = 22706;

constexpr int32_t IEV_NO_ERROR = 55;
constexpr int32_t IEV_ALLOW_REMOTE_SERVICES = 80;
constexpr int32_t IEV_DONT_ALLOW_REMOTE_SERVICES = 81;

constexpr int32_t TRIG_SSV_PRESENT = 534;
constexpr int32_t TRIG_SSV_STARTUP_DONE = 536;
constexpr int32_t TRIG_SSV_FAILED = 537;
constexpr int32_t TRIG_SSV_LOCKED = 563;
constexpr int32_t TRIG_SSV_UNLOCKED = 564;
constexpr int32_t TRIG_SSV_ALLOW_REMOTE_SERVICES = 569;
constexpr int32_t TRIG_SSV_DONT_ALLOW_REMOTE_SERVICES = 570;
constexpr int32_t SSV_NOT_PRESENT = 23000;
constexpr int32_t SSV_OVERCURRENT = 23001;
constexpr int32_t SSV_A_POSITION = 23004;
constexpr int32_t SSV_B_POSITION = 23005;

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"ACT:SSV:LCKR? <out:String_32>", TOKEN_LOCKER, NAME, nullptr, QUERY},
    {"SSV:RLOC <inout:Int_0_1>", 22701, "EventController", nullptr, CONTROL},
    {"SSV:RLOC? <out:Int_0_1>", 22702, "EventController", nullptr, QUERY},
};

const char* const DEFAULT_A[] = {"SSVA 0"};
const char* const DEFAULT_B[] = {"SSVB 0"};

const ParameterDescription PARAMETERS[] = {
    {ParameterDescription::KIND_BASIC, ParameterDescription::CATEGORY_HOME, 1, 0, 3,
     {{ParameterDescription::ROLE_SET, "SSVA <inout:Int_0_1>", HOME_VALUES, TOKEN_SET_A},
      {ParameterDescription::ROLE_QUERY, "SSVA? <out:Int_0_1>", QUERY, 22705},
      {ParameterDescription::ROLE_ACTUAL, "ACT:SSVA? <out:Int_0_1>", QUERY, TOKEN_ACTUAL_A},
      {}},
     2, DEFAULT_A},
    {ParameterDescription::KIND_BASIC, ParameterDescription::CATEGORY_HOME, 1, 0, 3,
     {{ParameterDescription::ROLE_SET, "SSVB <inout:Int_0_1>", HOME_VALUES, TOKEN_SET_B},
      {ParameterDescription::ROLE_QUERY, "SSVB? <out:Int_0_1>", QUERY, 22708},
      {ParameterDescription::ROLE_ACTUAL, "ACT:SSVB? <out:Int_0_1>", QUERY, TOKEN_ACTUAL_B},
      {}},
     2, DEFAULT_B},
};

void answer(RemoteTorvilanCommandSig*& request, uint16_t code)
{
    if (request == nullptr)
        return;
    request->setReply(code);
    request->ReturnToSender();
    request = nullptr;
}

uint8_t channelOf(int32_t request)
{
    return request == 2 ? 1 : 0;
}
}  // namespace

TorvilanSSV::TorvilanSSV() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

TorvilanSSV::~TorvilanSSV()
{
    dropPending();
}

const char* TorvilanSSV::stateName(int32_t state)
{
    switch (state)
    {
    case NOT_PRESENT:
        return "NOT_PRESENT";
    case REMOTE_ALLOWED:
        return "REMOTE_ALLOWED";
    case REMOTE_NOT_ALLOWED:
        return "REMOTE_NOT_ALLOWED";
    case REMOTE_LOCKED:
        return "REMOTE_LOCKED";
    default:
        return "unknown";
    }
}

void TorvilanSSV::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        onSlaveConnected();
    }
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
        receiveMessage(message);
    else if (auto* command = signalCast<TotabSignal>(signal))
        sigHandler(command);
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        onInternalEvent(*event);
        signal->free();
    }
    else if (auto* remote = signalCast<RemoteTorvilanCommandSig>(signal))
        onRemoteCommand(remote);
    else if (auto* request = signalCast<TorvilanSSVSignal>(signal))
        onSwitchRequest(request);
    else
        handleSystemSignal(signal);
}

void TorvilanSSV::DefaultHandler(SigBase* signal)
{
    TRACE_STREAM(scope, 1, NAME << " frees an unknown signal");
    signal->free();
}

void TorvilanSSV::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        mCanSlaveProxyPid = signal->getPid("CanSlaveProxy");
        mRemoteServicePid = signal->getPid("TorvilanRemoteService");
        mMainPid = signal->getPid("TorvilanMain");
        for (const ParameterDescription& parameter : PARAMETERS)
            ParameterHandler::registerParameter(&parameter, NAME, NAME, false, DISTRIBUTION_MODE);
        break;
    case 2:
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        break;
    case 6:
        if (hasPumpTagRevision())
            mPresent = isPurgePumpPresent(signal->getPid("TagHandler"), *this);
        if (mPresent)
            EventController::sendTrigger(TRIG_SSV_PRESENT);
        else
        {
            mState = NOT_PRESENT;
            EventController::sendTrigger(TRIG_SSV_STARTUP_DONE);
        }
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), mCanSlaveProxyPid);
        ParameterHandler::manageParameters("ar", {&PARAMETERS[0], &PARAMETERS[1]});
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void TorvilanSSV::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        ParameterHandler::unregisterParameter(&PARAMETERS[0], TOKEN_SET_A, NAME);
        ParameterHandler::unregisterParameter(&PARAMETERS[1], TOKEN_SET_B, NAME);
    }
    else if (signal->getPhase() == 6)
        dropPending();
    AppProcess::DefaultDeInitHandler(signal);
}

void TorvilanSSV::dropPending()
{
    for (CanSlaveAppDataSig* message : mSendQueue)
        message->free();
    mSendQueue.clear();
    for (RemoteTorvilanCommandSig** pending : {&mpRemoteCommandSig, &mpRemoteLockSig, &mpRemoteUnlockSig})
    {
        if (*pending != nullptr)
            (*pending)->free();
        *pending = nullptr;
    }
}

void TorvilanSSV::toRemoteService(SigBase* signal) const
{
    if (mRemoteServicePid == -1)
    {
        signal->free();
        return;
    }
    OSUtil::Send(signal, mRemoteServicePid);
}

void TorvilanSSV::onSlaveConnected()
{
    TRACE_STREAM(scope, 1, NAME << " CanSlaveAppConSig received");
    toRemoteService(new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_CONFIG, RemoteTorvilanCommandSig::SSV,
                                               false, mPresent, "SSV"));
    sendMessage(CMD_SSV_INIT, 0, 0);
}

void TorvilanSSV::sendMessage(uint8_t command, uint8_t selector, uint8_t channel)
{
    if (!mPresent)
    {
        TRACE_STREAM(scope, 1, NAME << " sendMessage ignores message, cmd: " << int(command) << " because not present");
        return;
    }
    if (mInitError)
    {
        TRACE_STREAM(scope, 1, NAME << " sendMessage ignores message, cmd: " << int(command) << " due to error state");
        return;
    }
    auto* payload = new uint8_t[PAYLOAD_LENGTH]{selector, channel, 1};
    auto* message = new CanSlaveAppDataSig(GROUP, command, payload, PAYLOAD_LENGTH);
    const char* what = mMessagePending ? " sendMessage pushes back message, cmd: " : " sendMessage sends message, cmd: ";
    TRACE_STREAM(scope, 1, NAME << what << int(command) << ",channel: " << int(channel) << ", selector: "
                                << int(selector) << ", present: " << 1);
    if (mMessagePending)
        mSendQueue.push_back(message);
    else
    {
        OSUtil::Send(message, mCanSlaveProxyPid);
        mMessagePending = true;
    }
}

void TorvilanSSV::receiveMessage(CanSlaveAppDataSig* signal)
{
    const uint8_t command = signal->getCommand();
    uint8_t payload[PAYLOAD_LENGTH] = {};
    const uint8_t length = signal->copyData(payload, PAYLOAD_LENGTH);
    signal->free();
    if (length != PAYLOAD_LENGTH)
    {
        // A short message comes from the bus: traced and dropped, the outstanding message still waits.
        TRACE_STREAM(scope, 1, NAME << " receiveMessage drops a message of length " << int(length));
        return;
    }
    const uint8_t selector = payload[0];
    const uint8_t channel = payload[1];
    const uint8_t present = payload[2];
    TRACE_STREAM(scope, 1, NAME << " receiveMessage receives message, cmd: " << int(command) << ",channel: "
                                << int(channel) << ", selector: " << int(selector) << ", present: " << int(present));
    if (command != CMD_SSV_OVERCURRENT)
    {
        if (!mSendQueue.empty())
        {
            TRACE_STREAM(scope, 1, NAME << " receiveMessage sends next message");
            OSUtil::Send(mSendQueue.front(), mCanSlaveProxyPid);
            mSendQueue.pop_front();
        }
        else
        {
            mMessagePending = false;
            if (mpSwitchRequestSig != nullptr)
            {
                mpSwitchRequestSig->ReturnToSender();
                mpSwitchRequestSig = nullptr;
            }
        }
    }
    if (command == CMD_SSV_SELECT && mMainPid != -1)
        OSUtil::Send(new SSVUpdateSignal(selector, channel), mMainPid);
    if (mState == REMOTE_LOCKED)
        receiveWhileLocked(command, selector, channel, present);
    else
        receiveWhileUnlocked(command, selector, channel, present);
    checkState();
}

void TorvilanSSV::receiveWhileUnlocked(uint8_t command, uint8_t selector, uint8_t channel, uint8_t present)
{
    switch (command)
    {
    case CMD_SSV_INIT:
        if (present == 0)
        {
            TRACE_STREAM(scope, 1, NAME << " received CMD_SSV_INIT with selector " << int(selector) << " with present "
                                        << 0 << ", send error");
            EventController::sendError(SSV_NOT_PRESENT, selector);
            EventController::sendTrigger(TRIG_SSV_FAILED);
            EventController::sendTrigger(TRIG_SSV_STARTUP_DONE);
            mInitError = true;
            return;
        }
        TRACE_STREAM(scope, 1, NAME << " received CMD_SSV_INIT with selector " << int(selector) << " with present "
                                    << int(present));
        if (selector == 0)
            sendMessage(CMD_SSV_INIT, 1, 0);
        else
            sendMessage(CMD_SSV_SELECT, 0, mSetpointA);
        return;
    case CMD_SSV_SELECT:
        updateActualPosition(selector, channel);
        if (mStartupDone)
        {
            TRACE_STREAM(scope, 1, NAME << " received CMD_SSV_SELECT, do nothing");
            return;
        }
        if (selector == 0)
        {
            TRACE_STREAM(scope, 1, NAME << " received CMD_SSV_SELECT with selector " << 0);
            sendMessage(CMD_SSV_SELECT, 1, mSetpointB);
            return;
        }
        TRACE_STREAM(scope, 1, NAME << " received CMD_SSV_SELECT with selector " << int(selector)
                                    << ", send TRIG_SSV_STARTUP_DONE");
        EventController::sendTrigger(TRIG_SSV_STARTUP_DONE);
        mStartupDone = true;
        return;
    case CMD_SSV_OVERCURRENT:
        TRACE_STREAM(scope, 1, NAME << " received CMD_SSV_OVERCURRENT with selector " << int(selector)
                                    << ", send error event");
        updateActualPosition(0, 0);
        updateActualPosition(1, 0);
        EventController::sendError(SSV_OVERCURRENT, selector);
        EventController::sendTrigger(TRIG_SSV_STARTUP_DONE);
        mOvercurrentError = true;
        return;
    default:
        return;
    }
}

void TorvilanSSV::receiveWhileLocked(uint8_t command, uint8_t selector, uint8_t channel, uint8_t present)
{
    // A reply that matches no pending remote command comes from the bus: traced and dropped.
    const uint16_t expected = command == CMD_SSV_INIT ? RemoteTorvilanCommandSig::INIT : RemoteTorvilanCommandSig::SWITCH;
    if ((command == CMD_SSV_INIT || command == CMD_SSV_SELECT) &&
        (mpRemoteCommandSig == nullptr || mpRemoteCommandSig->getCommand() != expected))
    {
        TRACE_STREAM(scope, 1, NAME << " unexpected command " << int(command));
        if (command == CMD_SSV_SELECT)
            updateActualPosition(selector, channel);
        return;
    }
    switch (command)
    {
    case CMD_SSV_INIT:
        TRACE_STREAM(scope, 1, NAME << " received CMD_SSV_INIT with selector " << int(selector) << " with present "
                                    << int(present) << ", send via remote");
        answer(mpRemoteCommandSig, present == 1 ? RemoteTorvilanCommandSig::OK : RemoteTorvilanCommandSig::SSV_NOT_PRESENT);
        return;
    case CMD_SSV_SELECT:
        TRACE_STREAM(scope, 1, NAME << " received CMD_SSV_SELECT with selector " << int(selector) << " and channel "
                                    << int(channel) << ", send via remote");
        updateActualPosition(selector, channel);
        answer(mpRemoteCommandSig, mpRemoteCommandSig->getReply());
        return;
    case CMD_SSV_OVERCURRENT:
        TRACE_STREAM(scope, 1, NAME << " received CMD_SSV_OVERCURRENT with selector " << int(selector)
                                    << ", send via remote");
        updateActualPosition(0, 0);
        updateActualPosition(1, 0);
        toRemoteService(new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_SSV_OVERCURRENT));
        return;
    default:
        return;
    }
}

void TorvilanSSV::updateActualPosition(uint8_t valve, uint8_t channel)
{
    uint8_t& actual = valve == 0 ? mActualA : mActualB;
    if (actual == channel)
        return;
    actual = channel;
    EventController::sendEvent(EVENT_TYPE_V, valve == 0 ? SSV_A_POSITION : SSV_B_POSITION, channel, 0, STORE_MODE, false);
}

void TorvilanSSV::sigHandler(TotabSignal* command)
{
    switch (command->getToken())
    {
    case TOKEN_LOCKER:
        (void)command->setStr(mLockHolder.c_str(), 0, 0);
        break;
    case TOKEN_SET_A:
    case TOKEN_SET_B:
    {
        const bool a = command->getToken() == TOKEN_SET_A;
        const auto channel = static_cast<uint8_t>(command->getInt(0, 0) != 0 ? 1 : 0);
        (a ? mSetpointA : mSetpointB) = channel;
        if (mStartupDone)
        {
            TRACE_STREAM(scope, 1, NAME << " sigHandler(TotabSignal*) sends message");
            sendMessage(CMD_SSV_SELECT, a ? 0 : 1, channel);
        }
        else
            TRACE_STREAM(scope, 1, NAME << " sigHandler(TotabSignal*) ignores message");
        break;
    }
    case TOKEN_ACTUAL_A:
        (void)command->setInt(mActualA, 0, 0);
        break;
    case TOKEN_ACTUAL_B:
        (void)command->setInt(mActualB, 0, 0);
        break;
    default:
        PANIC("unexpected token");
        break;
    }
    command->setAck(1);
    command->ReturnToSender();
}

void TorvilanSSV::selectSetpoints()
{
    sendMessage(CMD_SSV_SELECT, 0, mSetpointA);
    sendMessage(CMD_SSV_SELECT, 1, mSetpointB);
}

void TorvilanSSV::onInternalEvent(const EventSignal& event)
{
    switch (event.getEventId())
    {
    case IEV_NO_ERROR:
        if (!mOvercurrentError)
        {
            TRACE_STREAM(scope, 1, NAME << " received IEV_NO_ERROR, do nothing");
            return;
        }
        TRACE_STREAM(scope, 1, NAME << " received IEV_NO_ERROR, resend positions");
        mOvercurrentError = false;
        selectSetpoints();
        return;
    case IEV_ALLOW_REMOTE_SERVICES:
        TRACE_STREAM(scope, 1, NAME << " received IEV_ALLOW_REMOTE_SERVICES");
        mRemoteUnlockRequest = true;
        mRemoteLockRequest = false;
        checkState();
        return;
    case IEV_DONT_ALLOW_REMOTE_SERVICES:
        TRACE_STREAM(scope, 1, NAME << " received IEV_DONT_ALLOW_REMOTE_SERVICES");
        mRemoteLockRequest = true;
        mRemoteUnlockRequest = false;
        checkState();
        return;
    default:
        PANIC("unexpected event");
        return;
    }
}

void TorvilanSSV::onRemoteCommand(RemoteTorvilanCommandSig* command)
{
    command->setReply(RemoteTorvilanCommandSig::OK);
    const uint16_t kind = command->getCommand();
    if (kind == RemoteTorvilanCommandSig::LOCK || kind == RemoteTorvilanCommandSig::UNLOCK)
    {
        const bool lock = kind == RemoteTorvilanCommandSig::LOCK;
        RemoteTorvilanCommandSig*& other = lock ? mpRemoteUnlockSig : mpRemoteLockSig;
        RemoteTorvilanCommandSig*& same = lock ? mpRemoteLockSig : mpRemoteUnlockSig;
        // A partner's request while the opposite one, or one of its own kind, still waits is refused:
        // the waiting one keeps its place.
        if (other != nullptr || same != nullptr)
        {
            TRACE_STREAM(scope, 1, NAME << " unexpected signal");
            answer(command, RemoteTorvilanCommandSig::ERR_BUSY);
            return;
        }
        TRACE_STREAM(scope, 1, NAME << (lock ? " remote lock received" : " remote unlock received"));
        same = command;
        checkState();
        return;
    }
    if (kind != RemoteTorvilanCommandSig::INIT && kind != RemoteTorvilanCommandSig::SWITCH)
    {
        TRACE_STREAM(scope, 1, NAME << " received unknown command");
        answer(command, RemoteTorvilanCommandSig::ERR_INVALID_DATA);
        return;
    }
    if (mState != REMOTE_LOCKED)
    {
        answer(command, RemoteTorvilanCommandSig::ERR_NOT_LOCKED);
        return;
    }
    if (mpRemoteCommandSig != nullptr)
    {
        // One remote command at a time: a second one would overwrite the first, whose partner then waits.
        TRACE_STREAM(scope, 1, NAME << " remote command received while one is outstanding");
        answer(command, RemoteTorvilanCommandSig::ERR_BUSY);
        return;
    }
    uint16_t number = 0;
    uint16_t second = 0;
    command->getSSV(number, second);
    if (kind == RemoteTorvilanCommandSig::INIT)
    {
        if (number >= 2)
        {
            TRACE_STREAM(scope, 1, NAME << " remote INIT received for invalid number " << number);
            answer(command, RemoteTorvilanCommandSig::ERR_INVALID_DATA);
            return;
        }
        TRACE_STREAM(scope, 1, NAME << " remote INIT received for number " << number);
        mpRemoteCommandSig = command;
        sendMessage(CMD_SSV_INIT, static_cast<uint8_t>(number), static_cast<uint8_t>(second));
        return;
    }
    if (number >= 2 || second >= 2)
    {
        TRACE_STREAM(scope, 1, NAME << " invalid remote SELECT received for number " << number << ", channel " << second);
        answer(command, RemoteTorvilanCommandSig::ERR_INVALID_DATA);
        return;
    }
    TRACE_STREAM(scope, 1, NAME << " remote SELECT received for number " << number << ", channel " << second);
    mpRemoteCommandSig = command;
    sendMessage(CMD_SSV_SELECT, static_cast<uint8_t>(number), static_cast<uint8_t>(second));
}

void TorvilanSSV::onSwitchRequest(TorvilanSSVSignal* request)
{
    if (request->isResend())
    {
        if (mPresent && mStartupDone && !mInitError)
            selectSetpoints();
        request->free();
        return;
    }
    const int32_t a = request->getRequestA();
    const int32_t b = request->getRequestB();
    if (a == TorvilanSSVSignal::KEEP && b == TorvilanSSVSignal::KEEP)
    {
        request->ReturnToSender();
        return;
    }
    if (!mPresent || !mStartupDone || mInitError || mpSwitchRequestSig != nullptr)
    {
        request->setFailed();
        request->ReturnToSender();
        return;
    }
    if (a != TorvilanSSVSignal::KEEP)
        sendMessage(CMD_SSV_SELECT, 0, channelOf(a));
    if (b != TorvilanSSVSignal::KEEP)
        sendMessage(CMD_SSV_SELECT, 1, channelOf(b));
    mpSwitchRequestSig = request;
}

void TorvilanSSV::checkState()
{
    TRACE_STREAM(scope, 1, NAME << " checkState() called, state is " << stateName(mState));
    switch (mState)
    {
    case NOT_PRESENT:
        return;
    case REMOTE_ALLOWED:
        mRemoteUnlockRequest = false;
        if (mpRemoteUnlockSig != nullptr)
            TRACE_STREAM(scope, 1, NAME << "     send mpRemoteUnlockSig with ERR_NOT_LOCKED");
        answer(mpRemoteUnlockSig, RemoteTorvilanCommandSig::ERR_NOT_LOCKED);
        if (mRemoteLockRequest)
        {
            TRACE_STREAM(scope, 1, NAME << "     handle mRemoteLockRequest");
            if (mpRemoteLockSig != nullptr)
                TRACE_STREAM(scope, 1, NAME << "         send mpRemoteLockSig with ERR_LOCKED");
            answer(mpRemoteLockSig, RemoteTorvilanCommandSig::ERR_LOCKED);
            mRemoteLockRequest = false;
            changeState(REMOTE_NOT_ALLOWED, "controller");
            return;
        }
        if (!mMessagePending && mpRemoteLockSig != nullptr)
        {
            TRACE_STREAM(scope, 1, NAME << "     send mpRemoteLockSig with OK)");
            const std::string locker = mpRemoteLockSig->getModule();
            answer(mpRemoteLockSig, RemoteTorvilanCommandSig::OK);
            changeState(REMOTE_LOCKED, locker);
        }
        return;
    case REMOTE_NOT_ALLOWED:
        mRemoteLockRequest = false;
        answer(mpRemoteUnlockSig, RemoteTorvilanCommandSig::ERR_NOT_LOCKED);
        if (mRemoteUnlockRequest)
        {
            TRACE_STREAM(scope, 1, NAME << "     handle mRemoteUnlockRequest");
            if (mpRemoteLockSig != nullptr)
                TRACE_STREAM(scope, 1, NAME << "         send mpRemoteLockSig with ERR_LOCKED");
            answer(mpRemoteLockSig, RemoteTorvilanCommandSig::ERR_LOCKED);
            mRemoteUnlockRequest = false;
            changeState(REMOTE_ALLOWED, "");
            return;
        }
        if (mpRemoteLockSig != nullptr)
            TRACE_STREAM(scope, 1, NAME << "     send mpRemoteLockSig with ERR_LOCKED");
        answer(mpRemoteLockSig, RemoteTorvilanCommandSig::ERR_LOCKED);
        return;
    case REMOTE_LOCKED:
        mRemoteUnlockRequest = false;
        if (mpRemoteLockSig != nullptr)
            TRACE_STREAM(scope, 1, NAME << "     send mpRemoteLockSig with ERR_LOCKED");
        answer(mpRemoteLockSig, RemoteTorvilanCommandSig::ERR_LOCKED);
        if (mMessagePending)
            return;
        if (mRemoteLockRequest)
        {
            TRACE_STREAM(scope, 1, NAME << "     handle mRemoteLockRequest");
            if (mpRemoteUnlockSig != nullptr)
                TRACE_STREAM(scope, 1, NAME << "         send mpRemoteUnlockSig with OK");
            answer(mpRemoteUnlockSig, RemoteTorvilanCommandSig::OK);
            mRemoteLockRequest = false;
            changeState(REMOTE_NOT_ALLOWED, "controller");
        }
        else if (mpRemoteUnlockSig != nullptr)
        {
            TRACE_STREAM(scope, 1, NAME << "         send mpRemoteUnlockSig with OK");
            answer(mpRemoteUnlockSig, RemoteTorvilanCommandSig::OK);
            changeState(REMOTE_ALLOWED, "");
        }
        return;
    default:
        PANIC("unexpected state");
        return;
    }
}

void TorvilanSSV::changeState(int32_t newState, const std::string& reason)
{
    const std::string call = std::string("changeState(") + stateName(newState) + ", " + reason + ")";
    TRACE_STREAM(scope, 1, NAME << " " << call << " called");
    if (newState == REMOTE_LOCKED)
    {
        TRACE_STREAM(scope, 1, NAME << " " << call << " enters state REMOTE_LOCKED and sends TRIG_SSV_LOCKED");
        mInitError = false;
        mOvercurrentError = false;
        mStartupDone = false;
        EventController::sendTrigger(TRIG_SSV_LOCKED);
    }
    else if (mState == REMOTE_LOCKED)
    {
        TRACE_STREAM(scope, 1, NAME << " " << call
                                    << " leaves state REMOTE_LOCKED and sends TRIG_SSV_UNLOCKED and CMD_SSV_INIT");
        mInitError = false;
        mOvercurrentError = false;
        mStartupDone = false;
        sendMessage(CMD_SSV_INIT, 0, 0);
        mLockHolder.clear();
        EventController::sendTrigger(TRIG_SSV_UNLOCKED);
    }
    if (newState == REMOTE_NOT_ALLOWED)
    {
        TRACE_STREAM(scope, 1, NAME << " " << call
                                    << " enters state REMOTE_NOT_ALLOWED and sends TRIG_SSV_DONT_ALLOW_REMOTE_SERVICES and "
                                       "EV_LOCK(true)");
        EventController::sendTrigger(TRIG_SSV_DONT_ALLOW_REMOTE_SERVICES);
        toRemoteService(new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_LOCK, RemoteTorvilanCommandSig::SSV, true));
        if (mState == REMOTE_LOCKED)
            toRemoteService(new RemoteTorvilanCommandSig(RemoteTorvilanCommandSig::SSV, RemoteTorvilanCommandSig::UNLOCK));
    }
    else if (mState == REMOTE_NOT_ALLOWED)
    {
        TRACE_STREAM(scope, 1, NAME << " " << call
                                    << " leaves state REMOTE_NOT_ALLOWED and sends TRIG_SSV_ALLOW_REMOTE_SERVICES and "
                                       "EV_LOCK(false)");
        EventController::sendTrigger(TRIG_SSV_ALLOW_REMOTE_SERVICES);
        toRemoteService(new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_LOCK, RemoteTorvilanCommandSig::SSV, false));
    }
    mState = newState;
    mLockHolder = reason;
}
