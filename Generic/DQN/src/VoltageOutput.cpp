/*
 * Switches the 5 V and 24 V outputs, either in the FPGA of this module or by messages to a slave,
 * and keeps the event system informed. Mode settings, commands, remote clients and hardware errors
 * all end in switchOutput. Faults take the other way: the interrupt routines or the slave send a
 * message to the process, and handleSlaveData brings the recorded state in line. The interrupt
 * side and the process share state24V, firstBatch and deviceClass. Nothing is switched unless
 * started is set, and local control gives way while a remote client holds the outputs.
 */
#include "VoltageOutput.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FPGADriver.h"
#include "GPIOCommandSig.h"
#include "InitSignal.h"
#include "InterruptController.h"
#include "LibraryForm.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "RemoteServiceAccess.h"
#include "RequestConnectSig.h"
#include "RegServiceSig.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "VoltageEventItems.h"
#include "VoltageParameters.h"

#include <cstdio>

namespace
{
TraceScope voltageScope("DQNVoltage");
TraceScope interruptScope("DQNVoltageInt");

// Must be the same shift as in the event items, since tokens 16906 and 16907 are listed here but
// answered by the event controller there.
constexpr int32_t O = LIBRARY_FORM ? 37500 : 0;
constexpr const char* OWNER = "DQNProcess";
constexpr const char* EVENTS = "EventController";
constexpr const char* SERVICE = "DQN_VOLT";
constexpr uint32_t CONTROL = 0x4000;
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr int32_t TOKEN_V5 = 16904 + O;
constexpr int32_t TOKEN_V24 = 16905 + O;
constexpr int32_t TOKEN_LOCKER = 16912 + O;
constexpr int32_t TRIGGER_COMMAND = 91;
constexpr int32_t EVENT_HARDWARE_ERROR = 82;
constexpr int32_t EVENT_TEST = 0;
constexpr uint8_t SLAVE_SWITCH = 4;
constexpr uint8_t SLAVE_OVERCURRENT = 5;
constexpr uint8_t ERROR_5V_FAULT = 0;
constexpr uint8_t ERROR_24V_FLAG = 2;
constexpr uint16_t REMOTE_SWITCH = 2;
constexpr uint16_t REMOTE_LAST_KNOWN = 2;

const SyntaxTableEntry COMMANDS[] = {
    {"DQN:V5 <inout:Int_0_1>", TOKEN_V5, OWNER, nullptr, CONTROL},
    {"DQN:V24 <inout:Int_0_1>", TOKEN_V24, OWNER, nullptr, CONTROL},
    {"ACT:DQN:V5? <out:Int_0_1>", 16906 + O, EVENTS, nullptr, QUERY},
    {"ACT:DQN:V24? <out:Int_0_1>", 16907 + O, EVENTS, nullptr, QUERY},
    {"ACT:VOUT:LCKR? <out:String_20>", TOKEN_LOCKER, OWNER, nullptr, QUERY},
    {"ACT:DQN:MODE? <out:String_32>", 16913 + O, OWNER, nullptr, QUERY},
    {"DQN:~TAG <inout:Int_0_255><inout:String_32><inout:String_32>[<inout:String_255>]", 16914 + O, OWNER, nullptr,
     NON_OFFICIALS},
    {"DQN:CLASS? <out:int>", 16915 + O, OWNER, nullptr, QUERY},
    {"DQN:~TAG? <out:Int_0_255><out:String_32><out:String_32><out:String_32>", 16916 + O, OWNER, nullptr,
     NON_OFFICIALS},
};

const char* outputName(uint8_t output)
{
    return output == 0 ? "5V" : "24V";
}

// The local form that installed the interrupt routines; null while none has.
std::atomic<VoltageOutput*> localInstance{nullptr};

void traceSamples(const char* name, const uint32_t (&samples)[Supply24VCheck::SAMPLES])
{
    // Eight values of up to ten characters with separators and a one-letter name need 109
    // characters, so the line fits; a longer name would at worst be cut off.
    char line[160];
    (void)std::snprintf(line, sizeof line, "DQNVoltage, %s: 0x%X, 0x%X, 0x%X, 0x%X, 0x%X, 0x%X, 0x%X, 0x%X", name,
                        samples[0], samples[1], samples[2], samples[3], samples[4], samples[5], samples[6], samples[7]);
    TRACE_STREAM(interruptScope, 1, line);
}
}  // namespace

// The false admits a single client at a time, so two remote users cannot switch against each
// other.
VoltageOutput::VoltageOutput(uint8_t group, bool local)
    : access(std::make_unique<RemoteServiceAccess>(false, VoltageEventItems::TRIGGER_NO_CLIENT,
                                                   VoltageEventItems::TRIGGER_CLIENT, VoltageEventItems::EVENT_CLIENT)),
      group(group), local(local)
{
}

VoltageOutput::~VoltageOutput() = default;

void VoltageOutput::init(InitSignal& signal)
{
    switch (signal.getPhase())
    {
    case 1:
        // The process switches the outputs from its INIT phase 2 on: the driver is taken here already.
        if (local)
        {
            processPid = OSUtil::GetCurrentPid();
            fpga = FPGADriver::instance();
        }
        else
            canSlaveProxyPid = signal.getPid("CanSlaveProxy", true);
        VoltageParameters::registerAll(OWNER);
        break;
    case 2:
        VoltageEventItems::registerAll(signal.getPid(EVENTS));
        Parser::registerSyntaxList(sizeof COMMANDS / sizeof COMMANDS[0], COMMANDS);
        OSUtil::Send(new RegServiceSig(SERVICE), signal.getPid("Remote", true));
        break;
    case 4:
        if (local)
        {
            // Set before the handlers are installed, so that an interrupt arriving at once already
            // finds its instance.
            localInstance = this;
            interruptsInstalled =
                InterruptController::installHandler(INTERRUPT_UNIT, &VoltageOutput::faultRoutine5V, SOURCE_5V_FAULT) != 0 &&
                InterruptController::installHandler(INTERRUPT_UNIT, &VoltageOutput::routine24V, SOURCE_24V) != 0;
        }
        break;
    default:
        break;
    }
}

void VoltageOutput::deinit(DeInitSignal& signal)
{
    // From here on switchOutput and the mode changes do nothing, while the interrupt routines stay
    // in place until phase 5.
    if (signal.getPhase() == 1)
        started = false;
    else if (signal.getPhase() == 5)
    {
        // A later start in this run has a new interrupt controller: the routines go with this one.
        if (local && localInstance == this)
        {
            if (interruptsInstalled)
            {
                (void)InterruptController::removeHandler(INTERRUPT_UNIT, SOURCE_5V_FAULT);
                (void)InterruptController::removeHandler(INTERRUPT_UNIT, SOURCE_24V);
            }
            localInstance = nullptr;
        }
        interruptsInstalled = false;
        VoltageParameters::unregisterAll(OWNER);
    }
}

void VoltageOutput::setAccess(bool localControl, bool remoteEnabled)
{
    access->setAccess(localControl, remoteEnabled);
}

int VoltageOutput::faultRoutine5V()
{
    // Read once into a local, so the test and the uses below see the same pointer even if deinit
    // clears it meanwhile. Without an instance the interrupt is reported as not handled.
    VoltageOutput* self = localInstance;
    if (self == nullptr)
        return 0;
    (void)self->fpga->AndToRegister32(CONTROL_REGISTER, ~BIT_5V_ON);
    // The routine does no more than cut the enable bit and send a message; triggers, errors and
    // state are left to the process.
    self->reportToProcess(SLAVE_OVERCURRENT, OUTPUT_5V, ERROR_5V_FAULT);
    return 1;
}

int VoltageOutput::routine24V()
{
    VoltageOutput* self = localInstance;
    if (self == nullptr)
        return 0;
    self->supervise24V(*self->fpga);
    return 1;
}

// Runs in the interrupt routine for a batch of 24 V samples. An overcurrent found by the hardware
// comes first and ends the work; otherwise the samples are read and judged, and a bad result
// switches the output off here, without waiting for the process.
void VoltageOutput::supervise24V(FPGADriver& driver)
{
    const uint32_t control = driver.GetRegister32(CONTROL_REGISTER);
    // The overrun bit means that a batch was not fetched in time, so the supervision can no longer
    // be relied on.
    if ((control & BIT_SAMPLE_OVERRUN) != 0)
        PANIC("24V interrupt too slow!");
    if ((control & BIT_24V_OVERCURRENT) != 0)
    {
        (void)driver.AndToRegister32(CONTROL_REGISTER, ~(BIT_24V_ON | BIT_24V_OVERCURRENT));
        reportToProcess(SLAVE_OVERCURRENT, OUTPUT_24V, ERROR_24V_FLAG);
        return;
    }
    // The bit is on but the process has not recorded it, so something other than switchOutput made
    // the switch; the message makes the process catch up.
    if ((control & BIT_24V_ON) != 0 && state24V.load() == 0)
        reportToProcess(SLAVE_SWITCH, OUTPUT_24V, 1);
    uint32_t voltage[Supply24VCheck::SAMPLES];
    uint32_t current[Supply24VCheck::SAMPLES];
    for (uint32_t i = 0; i < Supply24VCheck::SAMPLES; ++i)
    {
        // The samples are copied out before the ready bit is cleared, as the bit marks them as
        // still to be read.
        voltage[i] = driver.GetRegister32(VOLTAGE_SAMPLES + 4 * i);
        current[i] = driver.GetRegister32(CURRENT_SAMPLES + 4 * i);
    }
    (void)driver.AndToRegister32(CONTROL_REGISTER, ~BIT_SAMPLES_READY);
    const Supply24VCheck::Result result =
        check.check(voltage, current, firstBatch.load() != 0, Supply24VCheck::currentLimit(deviceClass.load()));
    // Settling is over after one batch; outputOff sets the flag again for the next switch-on.
    firstBatch = 0;
    if (result == Supply24VCheck::OK)
        return;
    (void)driver.AndToRegister32(CONTROL_REGISTER, ~BIT_24V_ON);
    TRACE_STREAM(interruptScope, 1,
                 (result == Supply24VCheck::BELOW_LIMIT ? "DQNVoltage, 24V: U/I below limit"
                                                        : "DQNVoltage, 24V: current exceeds limit"));
    traceSamples("U", voltage);
    traceSamples("I", current);
    reportToProcess(SLAVE_OVERCURRENT, OUTPUT_24V, result);
}

void VoltageOutput::reportToProcess(uint8_t command, uint8_t output, uint8_t value) const
{
    // Uses the same message layout as a slave, output then value, so handleSlaveData needs no
    // separate path for local faults.
    OSUtil::Send(new CanSlaveAppDataSig(group, command, new uint8_t[2]{output, value}, 2), processPid);
}

// The single place where the process changes an output. It does the hardware or the slave first
// and then the trigger; before the start and after deinit phase 1 it returns without a trace.
void VoltageOutput::switchOutput(uint8_t output, bool on)
{
    if (!started)
        return;
    const uint32_t enable = output == OUTPUT_5V ? BIT_5V_ON : BIT_24V_ON;
    // Switching on clears the output's old fault bit and sets its enable bit in the same register
    // change, so a fault left from before does not stay beside the new enable.
    const uint32_t fault = output == OUTPUT_5V ? BIT_5V_FAULT : BIT_24V_OVERCURRENT;
    // The 24 V state goes on before the enable bit and off after it: the routine reports only a
    // switch-on that it sees before the state, one that the hardware or a slave made.
    if (output == OUTPUT_24V && on)
        state24V = 1;
    if (!local)
        OSUtil::Send(new CanSlaveAppDataSig(group, SLAVE_SWITCH, new uint8_t[2]{output, static_cast<uint8_t>(on)}, 2),
                     canSlaveProxyPid);
    else if (on)
        (void)fpga->ModifyRegister32(CONTROL_REGISTER, fault, enable);
    else
        (void)fpga->AndToRegister32(CONTROL_REGISTER, ~enable);
    if (on)
    {
        if (output == OUTPUT_5V)
            state5V = true;
        EventController::sendTrigger(output == OUTPUT_5V ? VoltageEventItems::TRIGGER_5V_ON
                                                         : VoltageEventItems::TRIGGER_24V_ON);
    }
    else
        outputOff(output);
}

// Records an output as off without touching the hardware, so it serves both switchOutput and
// faults where the output is already off.
void VoltageOutput::outputOff(uint8_t output)
{
    if (output == OUTPUT_5V)
    {
        EventController::sendTrigger(VoltageEventItems::TRIGGER_5V_OFF);
        state5V = false;
        return;
    }
    EventController::sendTrigger(VoltageEventItems::TRIGGER_24V_OFF);
    // The next switch-on starts with a settling batch again, or its first low samples would count
    // as a fault.
    firstBatch = 1;
    state24V = 0;
}

void VoltageOutput::switchTraced(uint8_t output, bool on, const char* cause)
{
    TRACE_STREAM(voltageScope, 1, "DQNVoltage, " << outputName(output) << " switched " << (on ? "on" : "off") << " by "
                                                 << cause);
    switchOutput(output, on);
}

// Both outputs are switched even if they are off already, so the off triggers go out in any case.
void VoltageOutput::switchBothOff(const char* cause)
{
    TRACE_STREAM(voltageScope, 1, "DQNVoltage, 5V/24V switched off by " << cause);
    switchOutput(OUTPUT_5V, false);
    switchOutput(OUTPUT_24V, false);
}

void VoltageOutput::switchByMode()
{
    switchByModeExplicit(setting5V, setting24V);
}

// Takes the levels as arguments, so a caller can apply a mode's values without changing the stored
// settings.
void VoltageOutput::switchByModeExplicit(bool on5, bool on24)
{
    // A connected client of "DQN_VOLT" owns the outputs: a mode change leaves them to it.
    if (hardwareError || !started || !access->localControlFree())
        return;
    switchTraced(OUTPUT_5V, on5, "mode");
    switchTraced(OUTPUT_24V, on24, "mode");
}

bool VoltageOutput::handleTotabSignal(TotabSignal& signal)
{
    switch (signal.getToken())
    {
    case VoltageParameters::ON5:
        setting(signal, OUTPUT_5V);
        return true;
    case VoltageParameters::ON24:
        setting(signal, OUTPUT_24V);
        return true;
    case TOKEN_V5:
        command(signal, OUTPUT_5V);
        return true;
    case TOKEN_V24:
        command(signal, OUTPUT_24V);
        return true;
    case TOKEN_LOCKER:
        (void)signal.setStr(access->clientNames().c_str(), 0, 0);
        signal.setAck(1);
        return true;
    default:
        return false;
    }
}

void VoltageOutput::setting(TotabSignal& signal, uint8_t output)
{
    const bool on = signal.getInt(0, 0) != 0;
    bool& value = output == OUTPUT_5V ? setting5V : setting24V;
    bool& arrived = output == OUTPUT_5V ? setting5VArrived : setting24VArrived;
    value = on;
    signal.setAck(1);
    // The first value of each setting is applied at once, because the mode may have been switched
    // before it arrived. Later values are just stored and take effect with the next switchByMode.
    const bool first = !arrived;
    arrived = true;
    if (first && !hardwareError && started && access->localControlFree())
        switchTraced(output, on, output == OUTPUT_5V ? "DQN:ON5" : "DQN:ON24");
}

void VoltageOutput::command(TotabSignal& signal, uint8_t output)
{
    EventController::sendTrigger(TRIGGER_COMMAND);
    const bool on = signal.getInt(0, 0) != 0;
    // During a hardware error switching on is refused with the error's number as the reply code,
    // but switching off is still accepted.
    if (hardwareError && on)
    {
        signal.setReplyCode(hardwareErrorNumber);
        signal.setAck(0);
        return;
    }
    signal.setAck(1);
    // While a remote client holds the outputs, the command is acknowledged but switches nothing.
    if (access->localControlFree())
        switchTraced(output, on, "command");
}

// Returns whether the command belongs to the outputs, not whether it was good: a message that is
// too short is traced and still counts as handled, so the caller need not offer it elsewhere.
bool VoltageOutput::handleSlaveData(const CanSlaveAppDataSig& message)
{
    const uint8_t command = message.getCommand();
    if (command != SLAVE_SWITCH && command != SLAVE_OVERCURRENT)
        return false;
    uint8_t data[2] = {};
    if (message.copyData(data, 2) < 2)
    {
        TRACE_STREAM(voltageScope, 1, "DQNVoltage, unexpected length of command " << int(command));
        return true;
    }
    // A switch message matters just for 24 V going on, the case that supervise24V or a slave
    // reports; its other forms are dropped.
    if (command == SLAVE_OVERCURRENT)
        overcurrent(data[0], data[1]);
    else if (data[0] == OUTPUT_24V && data[1] == 1)
    {
        TRACE_STREAM(voltageScope, 1, "DQNVoltage, 24V switched on by slave");
        EventController::sendTrigger(VoltageEventItems::TRIGGER_24V_ON);
        state24V = 1;
    }
    return true;
}

// The state is corrected even when reportErrors is off; that flag silences the error alone.
void VoltageOutput::overcurrent(uint8_t output, uint8_t error)
{
    if (output != OUTPUT_5V && output != OUTPUT_24V)
        return;
    TRACE_STREAM(voltageScope, 1, "DQNVoltage, " << outputName(output) << " overcurrent, error: " << int(error));
    if (reportErrors)
        EventController::sendError(output == OUTPUT_5V ? ERROR_5V : ERROR_24V, error);
    // The hardware or the slave has switched the output off already.
    outputOff(output);
}

void VoltageOutput::handleEvent(const EventSignal& event)
{
    if (event.getEventId() == EVENT_HARDWARE_ERROR)
    {
        // The number is stored on each event, so command replies with the latest one, but the
        // outputs are switched off just on the change from no error to an error. When the error
        // goes, they stay off until something switches them.
        hardwareErrorNumber = event.getParameter();
        const bool active = hardwareErrorNumber != 0;
        if (active && !hardwareError)
            switchBothOff("hardware error");
        hardwareError = active;
    }
    else if (event.getEventId() == EVENT_TEST)
    {
        const int32_t output = event.getParameter();
        if (output != OUTPUT_5V && output != OUTPUT_24V)
            return;
        // Switches the output off and, on a local module, sends the message a real fault would
        // send, so the whole path through handleSlaveData and overcurrent can be tried.
        switchOutput(static_cast<uint8_t>(output), false);
        if (local)
            reportToProcess(SLAVE_OVERCURRENT, static_cast<uint8_t>(output), ERROR_5V_FAULT);
    }
}

void VoltageOutput::handleConnectRequest(RequestConnectSig& request)
{
    if (request.serviceName != SERVICE)
        return;
    access->onConnectRequest(request);
    // An accepted client starts with both outputs off, whatever the mode or a command had set. A
    // refused request leaves them as they are.
    if (request.refused == 0)
        switchBothOff("remote connect");
}

void VoltageOutput::handleRemoteDisconnect(const DisconnectSig& signal)
{
    // Compared before and after, so a disconnect from a socket that was no client switches
    // nothing.
    const bool hadClients = access->hasClients();
    access->onDisconnect(signal);
    if (hadClients && !access->hasClients())
        switchBothOff("remote disconnect");
}

void VoltageOutput::handleRemoteCommand(const GPIOCommandSig& signal)
{
    if (!access->isClient(signal.rsid))
        return;
    const uint16_t code = signal.getCommand();
    // Codes below REMOTE_SWITCH are known but have no effect here; they are passed over without a
    // trace.
    if (code > REMOTE_LAST_KNOWN)
    {
        // A client's unknown command leaves the outputs as they are.
        TRACE_STREAM(voltageScope, 1, "DQNVoltage, unexpected command " << code);
        return;
    }
    if (code != REMOTE_SWITCH || hardwareError)
        return;
    // The mask picks the outputs and levels gives their state. Mask 0x3 with levels 0x1 switches 5
    // V on and 24 V off; mask 0x2 with levels 0 switches 24 V off and leaves 5 V alone.
    uint16_t mask = 0;
    uint16_t levels = 0;
    signal.getArguments(mask, levels);
    if ((mask & 0x1) != 0)
        switchTraced(OUTPUT_5V, (levels & 0x1) != 0, "remote command");
    if ((mask & 0x2) != 0)
        switchTraced(OUTPUT_24V, (levels & 0x2) != 0, "remote command");
}
