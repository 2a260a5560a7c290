#include "LEDHandler.h"

#include "Assertion.h"
#include "AuxLedSwitchSig.h"
#include "BlinkSig.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "EventController.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "LEDColorTable.h"
#include "LEDHandlerCanSlave.h"
#include "LEDHandlerTypeFour.h"
#include "Mutex.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "SignalHandle.h"
#include "StateChangeAction.h"
#include "StringTokenizer.h"
#include "SyncSignal.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceFunction.h"

#include <atomic>

namespace
{
TraceScope ledScope("LEDHandler");

constexpr int32_t INTERNAL_EVENT_TYPE = 'x';
constexpr int32_t AUX_LED_COUNT = 3;
constexpr int32_t PULSE_WIDTH_FULL = 255;
constexpr uint32_t MASK_NON_OFFICIAL = 0x400;
constexpr uint32_t MASK_IDENTIFY = 0x2000;

const SyntaxTableEntry COMMANDS[] = {
    {"~BLINK <inout:Int_0_1>", LEDHandler::TOKEN_BLINK, "LEDHandler", nullptr, MASK_NON_OFFICIAL},
    {"STATUS:~COLOR <inout:Int_1_3><inout:Int_0_100><inout:Int_0_100>[<inout:Int_0_100>]", LEDHandler::TOKEN_COLOR,
     "LEDHandler", nullptr, MASK_NON_OFFICIAL},
    {"~LED <inout:Int_0_3>", LEDHandler::TOKEN_LED, "LEDHandler", nullptr, MASK_NON_OFFICIAL},
    {"IDN", LEDHandler::TOKEN_IDN, "LEDHandler", nullptr, MASK_IDENTIFY},
    {"~IDN", LEDHandler::TOKEN_IDN_SYNC, "LEDHandler", nullptr, MASK_NON_OFFICIAL},
    {"STATUS:~COLOR? <inout:Int_1_3><out:Int_0_100><out:Int_0_100><out:Int_0_100>", LEDHandler::TOKEN_COLOR_QUERY,
     "LEDHandler", nullptr, MASK_NON_OFFICIAL},
};

// The program's colours are loaded once, by the first handler that reaches INIT phase 6.
std::atomic<bool>& colorsLoaded()
{
    static std::atomic<bool> loaded{false};
    return loaded;
}

// The handler that has the auxiliary LEDs: the last one made for a core of type 4.
struct AuxLedOwner
{
    Mutex lock;
    LEDHandler* handler GUARDED_BY(lock) = nullptr;
};

AuxLedOwner& auxLedOwner()
{
    static AuxLedOwner owner;
    return owner;
}

// The three auxiliary LEDs have no output on this platform.
void switchAuxLedOutput(int32_t, int32_t, int32_t) {}

int auxLedCommand(StringTokenizer& arguments)
{
    int index = 0;
    int state = 0;
    if (!arguments.GetInt(0, index) || !arguments.GetInt(1, state) || index < 0 || index >= AUX_LED_COUNT)
        return TraceFunction::PARAMETER_ERROR;
    if (state == AuxLedSwitchSig::STATE_OFF || state == AuxLedSwitchSig::STATE_ON)
    {
        LEDHandler::switchAuxLed(index, state, PULSE_WIDTH_FULL);
        return TraceFunction::SUCCESS;
    }
    int width = 0;
    if (state != AuxLedSwitchSig::STATE_PWM || !arguments.GetInt(2, width) || width < 0 || width > PULSE_WIDTH_FULL)
        return TraceFunction::PARAMETER_ERROR;
    LEDHandler::switchAuxLed(index, state, width);
    return TraceFunction::SUCCESS;
}

const TraceFunction auxLedFunction(&auxLedCommand, "LEDHandlerAuxLED( ledIdx, ledState [, pwm] ) <ledIdx 0..2>, "
                                                   "<ledState: 0=off / 1=on / 2=pwmOn> [, <pwm 0..255> ]");

class LEDHandlerMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return LEDHandler::create(); }
};

LEDHandlerMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("LEDHandler", maker);
}  // namespace

LEDHandler* LEDHandler::create()
{
    switch (CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0)
    {
    case 4:
    {
        auto* handler = new LEDHandlerTypeFour();
        AuxLedOwner& owner = auxLedOwner();
        MutexLock guard(owner.lock);
        owner.handler = handler;
        return handler;
    }
    case 6:
        return new LEDHandlerCanSlave();
    case 7:
    case 8:
        return new LEDHandler();
    default:
        PANIC("Core type not allowed");
        return nullptr;
    }
}

void LEDHandler::switchAuxLed(int32_t index, int32_t state, int32_t width)
{
    AuxLedOwner& owner = auxLedOwner();
    MutexLock guard(owner.lock);
    if (owner.handler != nullptr)
        OSUtil::Send(new AuxLedSwitchSig(index, state, width), owner.handler->GetPid());
}

TraceScope& LEDHandler::traceScope()
{
    return ledScope;
}

LEDHandler::LEDHandler() : AppProcess("LEDHandler", PRIORITY, STACK_SIZE, 1) {}

LEDHandler::~LEDHandler()
{
    AuxLedOwner& owner = auxLedOwner();
    MutexLock guard(owner.lock);
    if (owner.handler == this)
        owner.handler = nullptr;
}

void LEDHandler::setState(int32_t) {}

void LEDHandler::showCurrent() {}

void LEDHandler::show(int32_t) {}

void LEDHandler::initPhase(InitSignal&) {}

bool LEDHandler::handleOwnSignal(SigBase*)
{
    return false;
}

void LEDHandler::sigHandler(SigBase* signal)
{
    if (auto* blink = signalCast<BlinkSig>(signal))
    {
        blink->free();
        identify(nullptr);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        handleCommand(command);
    }
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        SignalHandle<EventSignal> held(event);
        const int32_t number = held->getEventId();
        if (number >= EVENT_FIRST_STATE && number <= EVENT_LAST_STATE)
            setState(number - EVENT_FIRST_STATE);
        else if (number == EVENT_BLINK && held->getParameter() != 0)
            startBlinking();
        else if (number == EVENT_BLINK)
            stopBlinkRequest = true;
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        expiry->free();
        step();
    }
    else if (auto* aux = signalCast<AuxLedSwitchSig>(signal))
    {
        SignalHandle<AuxLedSwitchSig> held(aux);
        if (held->getIndex() >= 0 && held->getIndex() < AUX_LED_COUNT)
            switchAuxLedOutput(held->getIndex(), held->getState(), held->getWidth());
    }
    else if (!handleOwnSignal(signal))
    {
        handleSystemSignal(signal);
    }
}

void LEDHandler::DefaultInitHandler(InitSignal* signal)
{
    initPhase(*signal);
    if (signal->getPhase() == 2)
        registerCommandsAndRules(*signal);
    else if (signal->getPhase() == 6 && !colorsLoaded().exchange(true) &&
             CoreConfiguration::Current()->GetType() == 4)
        LEDColorTable::load();
    AppProcess::DefaultInitHandler(signal);
}

void LEDHandler::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 6)
    {
        releasePendingSync();
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void LEDHandler::registerCommandsAndRules(const InitSignal& signal)
{
    Parser::registerSyntaxList(sizeof COMMANDS / sizeof COMMANDS[0], COMMANDS);
    const int32_t controller = signal.getPid("EventController");
    const struct
    {
        int32_t trigger;
        int32_t parameter;
    } rules[] = {{TRIGGER_BLINK_ON, 1}, {TRIGGER_BLINK_OFF, 0}};
    for (const auto& rule : rules)
    {
        auto* entry = new RuleBaseEntry(rule.trigger);
        entry->addAction(new SendInternalEvent("LEDHandler", EVENT_BLINK, rule.parameter, INTERNAL_EVENT_TYPE));
        OSUtil::Send(new RBERegistrationSignal(entry), controller);
    }
}

void LEDHandler::handleCommand(TotabSignal* signal)
{
    signal->setAck(1);
    switch (signal->getToken())
    {
    case TOKEN_BLINK:
        // The acknowledge flag stays as the parser set it.
        EventController::sendTrigger(signal->getInt(0, 0) != 0 ? TRIGGER_BLINK_ON : TRIGGER_BLINK_OFF);
        break;
    case TOKEN_COLOR:
    {
        const int32_t state = signal->getInt(0, 0);
        LEDColorTable::setPercent(state, signal->getInt(1, 0), signal->getInt(2, 0),
                                  signal->hasArg(3) ? signal->getInt(3, 0) : 0);
        show(state);
        break;
    }
    case TOKEN_LED:
        setState(signal->getInt(0, 0));
        break;
    case TOKEN_IDN:
        identify(nullptr);
        break;
    case TOKEN_IDN_SYNC:
        identify(signal->takeSyncSignal());
        break;
    case TOKEN_COLOR_QUERY:
    {
        const LEDColorTable::Color color = LEDColorTable::get(signal->getInt(0, 0));
        (void)signal->setInt(LEDColorTable::toPercent(color.red), 1, 0);
        (void)signal->setInt(LEDColorTable::toPercent(color.green), 2, 0);
        (void)signal->setInt(LEDColorTable::toPercent(color.blue), 3, 0);
        break;
    }
    default:
        signal->setAck(0);
        break;
    }
    signal->ReturnToSender();
}

void LEDHandler::identify(SyncSignal* sync)
{
    if (mode == MODE_STARTUP || mode == MODE_BLINK)
    {
        if (sync != nullptr)
            sync->Send(GetPid());
        return;
    }
    if (sync != nullptr)
    {
        releasePendingSync();
        pendingSync = sync;
    }
    stepCount = 0;
    if (mode == MODE_IDLE)
    {
        mode = MODE_IDENTIFY;
        restartTimer();
    }
}

void LEDHandler::startBlinking()
{
    if (timer == nullptr)
        restartTimer();
    stepCount = 0;
    mode = MODE_BLINK;
}

void LEDHandler::startStartup()
{
    if (mode != MODE_STARTUP)
        return;
    stepCount = 0;
    restartTimer();
}

void LEDHandler::step()
{
    const uint8_t n = stepCount++;
    switch (mode)
    {
    case MODE_STARTUP:
        stepStartup(n);
        break;
    case MODE_IDENTIFY:
        stepIdentify(n);
        break;
    case MODE_BLINK:
        stepBlink(n);
        break;
    default:
        restartTimer();
        break;
    }
}

void LEDHandler::stepStartup(uint8_t n)
{
    if (n == 6)
    {
        EventController::sendTrigger(TRIGGER_SEQUENCE_DONE);
        endSequence();
    }
    else if (n == 0 || n == 2 || n == 4)
        showAndRestart(3 - n / 2);
    else
        restartTimer();
}

void LEDHandler::stepIdentify(uint8_t n)
{
    if (n == 8)
    {
        EventController::sendTrigger(TRIGGER_SEQUENCE_DONE);
        releasePendingSync();
        endSequence();
    }
    else if (n == 0 || n == 7)
        showAndRestart(0);
    else
        showAndRestart(n % 2 == 1 ? 2 : 1);
}

void LEDHandler::stepBlink(uint8_t n)
{
    if (stopBlinkRequest)
    {
        stopBlinkRequest = false;
        endSequence();
        return;
    }
    if (n == 0)
        show(3);
    else
    {
        show(0);
        stepCount = 0;
    }
    restartTimer();
}

void LEDHandler::showAndRestart(int32_t state)
{
    show(state);
    restartTimer();
}

void LEDHandler::restartTimer()
{
    timer = OSUtil::SetTimer(STEP_MS, 0, 1, nullptr);
}

void LEDHandler::endSequence()
{
    timer = nullptr;
    mode = MODE_IDLE;
    showCurrent();
}

void LEDHandler::releasePendingSync()
{
    if (pendingSync != nullptr)
        pendingSync->Send(GetPid());
    pendingSync = nullptr;
}
