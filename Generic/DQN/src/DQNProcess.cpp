/*
 * Runs the connector as a signal-driven process: it decides the mode, programs the hardware or a
 * CAN slave with it, and reports changes as events and triggers. Incoming signals go to the GPIO
 * and voltage components or change the inputs of DQNMode, after which applyMode() carries the
 * result to the hardware. Nothing is applied until checkInitialMode() has run, which happens
 * during initialisation with local hardware and after the slave connects otherwise. A periodic
 * tick activates the tag and later reports that no device was found.
 */
#include "DQNProcess.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "CoreManagement.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DiagKinds.h"
#include "DisconnectSig.h"
#include "DQNClientSignals.h"
#include "DQNDebugClient.h"
#include "DQNEventItems.h"
#include "DQNMode.h"
#include "DQNParameters.h"
#include "DynamicCoreParts.h"
#include "EETagHandler.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FPGADriver.h"
#include "GPIOCommandSig.h"
#include "GPIOHandler.h"
#include "GPIOInterruptSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RequestConnectSig.h"
#include "RunTimerNotificationSignal.h"
#include "TagAccess.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "VersionInfo.h"
#include "VoltageOutput.h"

namespace
{
TraceScope& dqnScope = DQNProcess::traceScope();

constexpr const char* TAG = "DQN";
constexpr int32_t EEPROM_TYPE = 2;
constexpr uint32_t TICK_MS = 100;
// Both the end of counting and the mark for finished work: tick() does nothing from this count on,
// until a tag write sets the count back to 0.
constexpr uint32_t TICKS_DONE = 200;
constexpr uint32_t TICKS_BEFORE_NO_DEVICE = 30;
constexpr uint8_t CLASS_LIMIT = 2;
constexpr uint8_t NO_REQUIRED_CLASS = 255;
// The slave message that sets the connector mode of a CAN slave: one byte, the hardware code.
constexpr uint8_t SLAVE_MODE_COMMAND = 6;

class DQNProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new DQNProcess(); }
};

// The maker must be defined before the registrar, since objects in one source file are constructed
// in order of definition and the registrar receives the maker.
DQNProcessMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("DQNProcess", maker);
}  // namespace

// The scope is built on the first call, so namespace-level references in several source files can
// bind to it whatever order those files are initialised in.
TraceScope& DQNProcess::traceScope()
{
    static TraceScope scope("DQNProcess");
    return scope;
}

DQNProcess::DQNProcess() : DQNProcess(true, 0, 0) {}

// One flag selects the whole setup: with local hardware the full device table and the FPGA are
// used, without it the mode goes to the CAN slave of the given group.
DQNProcess::DQNProcess(bool local, uint16_t tagAddress, uint8_t group)
    : AppProcess("DQNProcess", PRIORITY, STACK_SIZE, 1), localHardware(local), tagAddress(tagAddress),
      mode(std::make_unique<DQNMode>(local)), gpio(std::make_unique<GPIOHandler>(!local, group, local)),
      voltage(std::make_unique<VoltageOutput>(group, local)), slaveGroup(group), debugClient(std::make_unique<DQNDebugClient>())
{
    debugClient->Start();
}

// The returned pointer owns a running process; destroying it kills the process and waits for its
// end.
std::unique_ptr<DQNProcess> DQNProcess::StartForSimulator(uint16_t tagAddress, uint8_t group)
{
    std::unique_ptr<DQNProcess> process(new DQNProcess(false, tagAddress, group));
    process->Start();
    return process;
}

DQNProcess::~DQNProcess()
{
    // The process ends before its components go: its handlers use them.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    debugClient.reset();
}

// Entries are dropped while there is no buffer, that is before initialisation phase 2 and after
// deinitialisation phase 5.
void DQNProcess::enter(const std::string& text)
{
    if (buffer != nullptr)
        buffer->enter(nullptr, text.c_str());
}

// The phases build on each other: phase 1 looks up the proxy that phase 2 sends to. Every phase is
// also passed on to both components and the base class.
void DQNProcess::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        tagHandlerPid = signal->getPid("TagHandler", true);
        if (!localHardware)
            canSlaveProxyPid = signal->getPid("CanSlaveProxy", true);
        DQNParameters::registerAll(GetName().c_str(), localHardware);
        break;
    case 2:
        DQNEventItems::registerAll(signal->getPid("EventController"), GetName().c_str());
        buffer = std::make_unique<DiagBuffer>(TAG, "%s", 0, 20, 0, 4);
        buffer->enter(nullptr, "remote-interface connector: mode, class and device changes");
        // Local hardware can take its mode at once. A slave must first be registered, and its
        // connection signal then starts the same check.
        if (localHardware)
            checkInitialMode();
        else
            OSUtil::Send(new CanSlaveAppRegSig(GetPid(), slaveGroup), canSlaveProxyPid);
        break;
    case 3:
        EETagHandler::Instance()->RegisterTag(TAG, EEPROM_TYPE, tagAddress, localHardware);
        break;
    case 6:
        timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
        break;
    default:
        break;
    }
    gpio->init(*signal, GetName());
    voltage->init(*signal);
    AppProcess::DefaultInitHandler(signal);
}

void DQNProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    // The timer is stopped in the first phase, well before phase 5 drops the buffer, and the null
    // pointer keeps it from being killed twice.
    if (signal->getPhase() == 1 && timer != nullptr)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    else if (signal->getPhase() == 5)
    {
        DQNParameters::unregisterAll(GetName().c_str(), localHardware);
        buffer.reset();
    }
    gpio->deinit(*signal);
    voltage->deinit(*signal);
    AppProcess::DefaultDeInitHandler(signal);
}

// Each signal needs exactly one ending. The branches here free it themselves or pass it to a
// handler that frees, replies to or returns it, so a new branch must do the same.
void DQNProcess::sigHandler(SigBase* signal)
{
    if (handleRunNotification(signal))
        return;
    if (auto* connected = signalCast<CanSlaveAppConSig>(signal))
    {
        connected->free();
        checkInitialMode();
    }
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        // The voltage component sees slave data only if the GPIO component did not take it.
        if (!gpio->handleSlaveData(*message))
            (void)voltage->handleSlaveData(*message);
        message->free();
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        expiry->free();
        tick();
        gpio->tick();
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else if (auto* event = signalCast<EventSignal>(signal))
        handleEvent(event);
    else if (auto* request = signalCast<RequestConnectSig>(signal))
        handleConnectRequest(request);
    else if (auto* disconnect = signalCast<DisconnectSig>(signal))
    {
        TRACE_STREAM(dqnScope, 1, "DQNProcess, remote service disconnected");
        gpio->handleRemoteDisconnect(*disconnect);
        voltage->handleRemoteDisconnect(*disconnect);
        disconnect->free();
        // The flag is read back after the GPIO component has processed the disconnect, because
        // other remote clients may still be connected.
        mode->setRemote(gpio->hasRemoteClients());
        applyMode();
    }
    else if (auto* remote = signalCast<GPIOCommandSig>(signal))
    {
        gpio->handleRemoteCommand(*remote);
        voltage->handleRemoteCommand(*remote);
        remote->free();
    }
    else if (auto* report = signalCast<GPIOInterruptSignal>(signal))
    {
        gpio->handleInterruptSignal(*report);
        report->free();
    }
    else if (auto* registration = signalCast<DQNClientRegSig>(signal))
    {
        clients.push_back(registration->getClientPid());
        registration->free();
    }
    else
        handleSystemSignal(signal);
}

// Returns true once the notification has been passed on and finalized, which tells sigHandler() to
// leave the signal alone.
bool DQNProcess::handleRunNotification(SigBase* signal)
{
    if (signalCast<RunTimerAnalysisStartSignal>(signal) != nullptr)
        gpio->onAnalysisStart();
    else if (signalCast<RunTimerRunStartSignal>(signal) != nullptr)
        gpio->onRunStart();
    else if (signalCast<RunTimerRunStopSignal>(signal) != nullptr)
        gpio->onRunStop();
    else if (signalCast<RunTimerAnalysisStopSignal>(signal) != nullptr)
        gpio->onAnalysisStop();
    else
        return false;
    signalCast<RunTimerNotificationSignal>(signal)->Finalize();
    return true;
}

// The components must see the request before the reply gives it away, and the GPIO component must
// have counted the client before the remote flag is read.
void DQNProcess::handleConnectRequest(RequestConnectSig* request)
{
    TRACE_STREAM(dqnScope, 1, "DQNProcess, remote service connected");
    gpio->handleConnectRequest(*request);
    voltage->handleConnectRequest(*request);
    OSUtil::Reply(request);
    mode->setRemote(gpio->hasRemoteClients());
    applyMode();
}

void DQNProcess::DefaultAbortHandler(AbortSignal* signal)
{
    gpio->abort(*signal);
    signal->Finalize();
}

// Setting the flag first is what lets the applyMode() call below reach the hardware; earlier calls
// merely check the requirement.
void DQNProcess::checkInitialMode()
{
    initialModeChecked = true;
    gpio->start();
    voltage->start();
    TRACE_STREAM(dqnScope, 1, "DQNProcess, check initial mode");
    applyMode();
}

// Reprograms the connector only when the name changes. Names are compared rather than hardware
// codes because GPIO and Remote share code 1 but differ in local GPIO access. The requirement is
// checked on every call, since it can change while the mode stays the same.
void DQNProcess::applyMode()
{
    const std::string name = mode->currentName();
    if (initialModeChecked && name != appliedName)
    {
        const DQNAccess lines = mode->gpioAccess();
        gpio->setAccess(lines.localControl, lines.remoteEnabled);
        const DQNAccess supplies = mode->voltageAccess();
        voltage->setAccess(supplies.localControl, supplies.remoteEnabled);
        const int32_t code = mode->hardwareCode();
        if (localHardware)
        {
            FPGADriver* fpga = FPGADriver::instance();
            (void)fpga->SetRegister32(MODE_REGISTER, static_cast<uint32_t>(code));
            // The register is read back to detect an FPGA that does not hold the requested code.
            if (fpga->GetRegister32(MODE_REGISTER) != static_cast<uint32_t>(code))
                PANIC("FPGA: DQN mode not implemented!");
        }
        else
            OSUtil::Send(new CanSlaveAppDataSig(slaveGroup, SLAVE_MODE_COMMAND, new uint8_t[1]{static_cast<uint8_t>(code)}, 1),
                         canSlaveProxyPid);
        switchSupplies();
        // The applied name is empty only before the first mode is applied, so the initial mode
        // causes no change event.
        if (!appliedName.empty())
            EventController::sendEvent('V', EVENT_MODE_CHANGED, code);
        // An unknown device has two possible causes: a listed model here means its class was
        // refused, any other model is itself unsupported.
        if (mode->isUnknownDevice())
        {
            const bool known = mode->isKnownModel(mode->getDevice().model);
            const std::string reason = known ? "class not supported" : "device not supported";
            TRACE_STREAM(dqnScope, 1, "DQNProcess, " << reason);
            enter(reason);
            EventController::sendTrigger(known ? DQNEventItems::TRIGGER_CLASS_UNSUPPORTED
                                               : DQNEventItems::TRIGGER_DEVICE_UNSUPPORTED);
        }
        // This must precede checkRequirement(), which compares the required name with the applied
        // one.
        appliedName = name;
        TRACE_STREAM(dqnScope, 1, "DQNProcess, mode: " << name);
        enter("mode: " + name);
    }
    checkRequirement();
}

void DQNProcess::switchSupplies()
{
    if (!mode->isDeviceMode())
    {
        voltage->switchByMode();
        return;
    }
    if (mode->noOvercurrentErrors())
        voltage->setErrorReporting(false);
    // For the test device the voltage output takes the class the device requires instead of the
    // module's own.
    if (mode->isTestDevice())
        voltage->setClass(mode->getDevice().requiredClass);
    voltage->switchByModeExplicit(true, mode->supplies24V());
}

// An empty requirement is met by any mode, and "QTN" also by a device that provides the QTN lines.
// A trigger goes out on each call, so the condition is cleared as well as set.
void DQNProcess::checkRequirement()
{
    const bool met = requiredMode.empty() || requiredMode == appliedName ||
                     (requiredMode == "QTN" && mode->qtnLinesAvailable());
    EventController::sendTrigger(met ? DQNEventItems::TRIGGER_REQUIREMENT_MET
                                     : DQNEventItems::TRIGGER_REQUIREMENT_MISSED);
}

// Caps the hardware's class at 2 and then by the highest option present. Hardware class 2 with
// DQN_CLASS_1 gives 1, while hardware class 0 stays 0. Without an option the capped hardware class
// stands, and without local hardware the result is 2.
void DQNProcess::configureClass()
{
    uint8_t value = CLASS_LIMIT;
    if (localHardware)
    {
        value = std::min(CoreManagement::getDQNClass(), CLASS_LIMIT);
        // The empty branch keeps the value and prevents the lower options from reducing it.
        if (VersionInfo::HasOption("DQN_CLASS_2"))
            ;
        else if (VersionInfo::HasOption("DQN_CLASS_1"))
            value = std::min<uint8_t>(value, 1);
        else if (VersionInfo::HasOption("DQN_CLASS_0"))
            value = 0;
    }
    voltage->setClass(value);
    mode->setClass(value);
    enter("DQN class " + std::to_string(value));
    // From here on tick() may report a missing device.
    classKnown = true;
}

void DQNProcess::handleEvent(EventSignal* signal)
{
    if (signal->getEventId() == DQNEventItems::EVENT_STARTED)
        configureClass();
    else if (signal->getEventId() == DQNEventItems::EVENT_ERRORS_CLEARED && mode->isDeviceMode())
    {
        // Clearing the errors turns the 24 V supply back on if the device needs it and it is off;
        // devices without overcurrent errors are left out.
        if (!mode->noOvercurrentErrors() && mode->supplies24V() && !voltage->is24VOn())
            voltage->switchByModeExplicit(true, true);
    }
    voltage->handleEvent(*signal);
    signal->free();
}

// At 100 ms a tick, count 0 activates the tag and count 30, about three seconds later, allows the
// report. If the class is still unknown then, the test repeats on each tick until count 200 ends
// it.
void DQNProcess::tick()
{
    if (tickCount >= TICKS_DONE)
        return;
    if (tickCount == 0 && tagHandlerPid > 0)
        (void)TagAccess::Activate(tagHandlerPid, TAG);
    if (classKnown && tickCount >= TICKS_BEFORE_NO_DEVICE)
    {
        reportNoDevice();
        tickCount = TICKS_DONE;
    }
    ++tickCount;
}

void DQNProcess::reportNoDevice()
{
    TRACE_STREAM(dqnScope, 1, "DQNProcess, no device");
    enter("no device");
    // The absence must be stored before applyMode(), so that the mode falls back to remote control
    // or the configuration. The class passed here has no effect, as update() reads it only for a
    // present device.
    mode->setDevice(false, "", NO_REQUIRED_CLASS);
    applyMode();
    DQNClientInfoKind kind = DQNClientInfoKind::DEVICE_CAME;
    if (!mode->isDeviceMode())
        kind = DQNClientInfoKind::NOT_DEVICE_MODE;
    else if (mode->isUnknownDevice())
        kind = DQNClientInfoKind::DEVICE_WENT;
    // Each client gets a signal of its own, because a sent signal belongs to its receiver.
    for (int32_t client : clients)
        OSUtil::Send(new DQNClientInfoSig(kind, "", "", ""), client);
}
