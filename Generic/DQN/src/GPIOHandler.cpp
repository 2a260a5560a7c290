#include "GPIOHandler.h"

#include "AbortSignal.h"
#include "CanSlaveAppSig.h"
#include "DeInitSignal.h"
#include "DisconnectSig.h"
#include "FPGADriver.h"
#include "GPIOCommandSig.h"
#include "GPIOCommandTable.h"
#include "GPIOInterruptSignal.h"
#include "GPIOParameterTable.h"
#include "InitSignal.h"
#include "InterruptController.h"
#include "LocalGpioInputPin.h"
#include "LocalGpioOutputPin.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "RegServiceSig.h"
#include "RemoteServiceAccess.h"
#include "RequestConnectSig.h"
#include "RunTimerRegisterSignal.h"
#include "SlaveGpioInputPin.h"
#include "SlaveGpioOutputPin.h"
#include "SlaveRequestQueue.h"
#include "Trace.h"

#include <atomic>

namespace
{
TraceScope gpioScope("DQNGpioHandler");

constexpr const char* SERVICE = "GPIO";
constexpr uint8_t INTERRUPT_UNIT = 4;
constexpr uint32_t INTERRUPT_SOURCE = 12;
// A line mask of 0xFFFF in a subscription stands for line 7 alone.
constexpr uint16_t ALL_LINES_WORD = 0xFFFF;
constexpr uint16_t ALL_LINES_TAKEN = 0x0080;
constexpr uint16_t UNSUBSCRIBE = 0;
constexpr uint16_t SUBSCRIBE = 1;
constexpr uint16_t DRIVE = 2;
// Slave messages: pulse finished (pin, ..., count at byte 5), input level (pin, level), edge (pin, kind).
constexpr uint8_t SLAVE_PULSE_DONE = 0;
constexpr uint8_t SLAVE_LEVEL = 2;
constexpr uint8_t SLAVE_EDGE = 3;
constexpr uint8_t PULSE_DONE_LENGTH = 6;
constexpr uint8_t LINE_MESSAGE_LENGTH = 2;

// The connector process that takes the interrupt routine's reports; -1 while none is installed.
std::atomic<int32_t> interruptReceiver{-1};

void report(int32_t receiver, uint32_t pin, uint32_t value)
{
    if (receiver >= 0)
        OSUtil::Send(new GPIOInterruptSignal(pin, value), receiver);
}
}  // namespace

int GPIOHandler::interruptRoutine()
{
    FPGADriver* fpga = FPGADriver::instance();
    const int32_t receiver = interruptReceiver;
    const uint32_t edges = fpga->GetRegister32(LocalGpioInputPin::EDGE_FLAGS);
    for (uint32_t n = 0; n < LINES; ++n)
    {
        const uint32_t falling = 1u << n;
        const uint32_t rising = 1u << (n + LocalGpioInputPin::RISING_SHIFT);
        if ((edges & falling) != 0)
        {
            report(receiver, n, GPIOInterruptSignal::FALLING);
            (void)fpga->ModifyRegister32(LocalGpioInputPin::EDGE_FLAGS, falling, 0);
        }
        if ((edges & rising) != 0)
        {
            report(receiver, n, GPIOInterruptSignal::RISING);
            (void)fpga->ModifyRegister32(LocalGpioInputPin::EDGE_FLAGS, rising, 0);
        }
    }
    const uint32_t finished = fpga->GetRegister32(LocalGpioOutputPin::PULSE_FINISHED) &
                              fpga->GetRegister32(LocalGpioOutputPin::PULSE_INTERRUPTS);
    for (uint32_t n = 0; n < LINES; ++n)
    {
        const uint32_t bit = 1u << n;
        if ((finished & bit) == 0)
            continue;
        report(receiver, FIRST_OUTPUT + n, GPIOInterruptSignal::PULSE_DONE);
        (void)fpga->ModifyRegister32(LocalGpioOutputPin::PULSE_FINISHED, bit, 0);
    }
    return 1;
}

GPIOHandler::GPIOHandler(bool externalContacts, uint8_t group, bool local)
    : access(std::make_unique<RemoteServiceAccess>(true, 0, 0, 0)), local(local), externalContacts(externalContacts),
      group(group)
{
}

GPIOHandler::~GPIOHandler() = default;

GpioInputPin* GPIOHandler::input(int32_t line) const
{
    return line >= 0 && line < static_cast<int32_t>(inputs.size()) ? inputs[line].get() : nullptr;
}

GpioOutputPin* GPIOHandler::output(int32_t pin) const
{
    const int32_t index = pin - FIRST_OUTPUT;
    return index >= 0 && index < static_cast<int32_t>(outputs.size()) ? outputs[index].get() : nullptr;
}

void GPIOHandler::createPins(InitSignal& signal)
{
    const int32_t remotePid = signal.getPid("Remote", true);
    if (!local)
        slaveQueue = std::make_unique<SlaveRequestQueue>(group, signal.getPid("CanSlaveProxy", true));
    const int32_t outputCount = LINES + (externalContacts ? CONTACTS : 0);
    for (int32_t index = 0; index < outputCount; ++index)
    {
        if (local)
            outputs.push_back(std::make_unique<LocalGpioOutputPin>(FIRST_OUTPUT + index));
        else
            outputs.push_back(std::make_unique<SlaveGpioOutputPin>(FIRST_OUTPUT + index, *slaveQueue));
    }
    for (int32_t line = 0; line < LINES; ++line)
    {
        if (local)
            inputs.push_back(std::make_unique<LocalGpioInputPin>(line, remotePid));
        else
            inputs.push_back(std::make_unique<SlaveGpioInputPin>(line, remotePid, *slaveQueue));
    }
}

void GPIOHandler::registerParameters()
{
    for (const GPIOParameterTable::Entry& each : GPIOParameterTable::registrationOrder(externalContacts))
        ParameterHandler::registerParameter(each.description, ownerName.c_str(),
                                            each.withText ? ownerName.c_str() : nullptr, each.flagged, -1);
}

void GPIOHandler::unregisterParameters()
{
    for (const GPIOParameterTable::Entry& each : GPIOParameterTable::registrationOrder(externalContacts))
        ParameterHandler::unregisterParameter(each.description, GPIOParameterTable::setToken(each.description),
                                              ownerName.c_str());
}

void GPIOHandler::init(InitSignal& signal, const std::string& owner)
{
    switch (signal.getPhase())
    {
    case 1:
        ownerName = owner;
        registerParameters();
        createPins(signal);
        break;
    case 2:
    {
        if (externalContacts)
            Parser::registerSyntaxList(GPIOCommandTable::CONTACT_ROWS, GPIOCommandTable::contactRows().data());
        Parser::registerSyntaxList(GPIOCommandTable::MAIN_ROWS, GPIOCommandTable::mainRows().data());
        if (const int32_t runTimer = signal.getPid("RunTimer", true); runTimer > 0)
        {
            OSUtil::Send(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_ANALYSIS, true, true), runTimer);
            auto* runs = new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, true);
            runs->setNoAcknowledge();
            OSUtil::Send(runs, runTimer);
        }
        OSUtil::Send(new RegServiceSig(SERVICE), signal.getPid("Remote", true));
        break;
    }
    case 4:
        if (local)
        {
            interruptReceiver = OSUtil::GetCurrentPid();
            interruptInstalled =
                InterruptController::installHandler(INTERRUPT_UNIT, &GPIOHandler::interruptRoutine, INTERRUPT_SOURCE) != 0;
        }
        break;
    case 6:
    {
        using T = GPIOParameterTable;
        if (externalContacts)
            ParameterHandler::manageParameters("ar", {T::output(0), T::output(1), T::output(2), T::output(3), T::output(4),
                                                      T::output(5), T::output(6), T::output(7), T::contact(0),
                                                      T::contact(1), T::contact(2), T::contact(3)});
        else
            ParameterHandler::manageParameters("ar", {T::output(0), T::output(1), T::output(2), T::output(3), T::output(4),
                                                      T::output(5), T::output(6), T::output(7)});
        break;
    }
    default:
        break;
    }
}

void GPIOHandler::deinit(DeInitSignal& signal)
{
    if (signal.getPhase() == 1)
        started = false;
    else if (signal.getPhase() == 5)
    {
        // A later start in this run has a new interrupt controller: the routine goes with this one.
        if (interruptInstalled)
            (void)InterruptController::removeHandler(INTERRUPT_UNIT, INTERRUPT_SOURCE);
        interruptInstalled = false;
        interruptReceiver = -1;
        unregisterParameters();
    }
    else if (signal.getPhase() == 6)
    {
        inputs.clear();
        outputs.clear();
        runPulse = RunPulse{};
        if (slaveQueue != nullptr)
            slaveQueue->clear();
    }
}

void GPIOHandler::abort(SigBase& signal)
{
    if (signalCast<AbortBegin>(&signal) != nullptr)
    {
        aborting = true;
        for (auto& pin : inputs)
            pin->abortWaits();
    }
    else if (signalCast<AbortEnd>(&signal) != nullptr)
        aborting = false;
}

void GPIOHandler::releaseSocket(uint16_t socket)
{
    for (auto& pin : inputs)
        pin->unsubscribe(socket);
    for (int32_t line = 0; line < LINES && line < static_cast<int32_t>(outputs.size()); ++line)
        outputs[line]->remoteRelease(socket);
}

void GPIOHandler::setAccess(bool localControl, bool remoteEnabled)
{
    // Clients the access closes give back the outputs they drive and their subscriptions.
    const auto before = access->clientSockets();
    access->setAccess(localControl, remoteEnabled);
    for (const auto& [socket, name] : before)
        if (!access->isClient(socket))
            releaseSocket(socket);
}

bool GPIOHandler::hasRemoteClients() const
{
    return access->hasClients();
}

void GPIOHandler::handleConnectRequest(RequestConnectSig& request)
{
    if (request.serviceName == SERVICE)
        access->onConnectRequest(request);
}

void GPIOHandler::handleRemoteDisconnect(const DisconnectSig& signal)
{
    access->onDisconnect(signal);
    releaseSocket(signal.rsid);
}

void GPIOHandler::handleRemoteCommand(const GPIOCommandSig& command)
{
    if (!access->isClient(command.rsid))
        return;
    uint16_t first = 0;
    uint16_t second = 0;
    command.getArguments(first, second);
    switch (command.getCommand())
    {
    case UNSUBSCRIBE:
        for (auto& pin : inputs)
            pin->unsubscribe(command.rsid);
        break;
    case SUBSCRIBE:
    {
        const uint16_t lines = first == ALL_LINES_WORD ? ALL_LINES_TAKEN : first;
        for (int32_t line = 0; line < static_cast<int32_t>(inputs.size()); ++line)
        {
            if ((lines & (1u << line)) != 0)
                inputs[line]->subscribe(command.rsid);
            else
                inputs[line]->unsubscribe(command.rsid);
        }
        break;
    }
    case DRIVE:
        for (int32_t line = 0; line < LINES && line < static_cast<int32_t>(outputs.size()); ++line)
        {
            if ((first & (1u << line)) != 0)
                outputs[line]->remoteSet(command.rsid, (second & (1u << line)) != 0);
            else
                outputs[line]->remoteRelease(command.rsid);
        }
        break;
    default:
        TRACE_STREAM(gpioScope, 1, "DQNGpioHandler, unexpected command " << command.getCommand());
        break;
    }
}

void GPIOHandler::handleInterruptSignal(const GPIOInterruptSignal& signal)
{
    const auto pin = static_cast<int32_t>(signal.getPin());
    if (GpioInputPin* line = input(pin))
        line->edge(signal.getValue());
    else if (GpioOutputPin* out = pin < FIRST_CONTACT ? output(pin) : nullptr)
        out->pulseDone(0);
    else
        TRACE_STREAM(gpioScope, 1, "DQNGpioHandler, unexpected pin " << pin);
}

bool GPIOHandler::handleSlaveData(CanSlaveAppDataSig& message)
{
    const uint8_t command = message.getCommand();
    if (command != SLAVE_PULSE_DONE && command != SLAVE_LEVEL && command != SLAVE_EDGE)
        return false;
    uint8_t data[PULSE_DONE_LENGTH] = {};
    const uint8_t length = message.copyData(data, PULSE_DONE_LENGTH);
    if (length < (command == SLAVE_PULSE_DONE ? PULSE_DONE_LENGTH : LINE_MESSAGE_LENGTH))
    {
        TRACE_STREAM(gpioScope, 1, "DQNGpioHandler, unexpected length " << int(length) << " of command " << int(command));
        return true;
    }
    if (command == SLAVE_PULSE_DONE)
    {
        if (GpioOutputPin* pin = output(data[0]))
            pin->pulseDone(data[5]);
        else
            TRACE_STREAM(gpioScope, 1, "DQNGpioHandler, pin not found " << int(data[0]));
        return true;
    }
    if (command == SLAVE_LEVEL)
    {
        if (data[0] >= LINES)
        {
            TRACE_STREAM(gpioScope, 1, "DQNGpioHandler, query reply not expected for output pins");
            return true;
        }
        if (slaveQueue == nullptr || !slaveQueue->answered())
            TRACE_STREAM(gpioScope, 1, "DQNGpioHandler, unexpected level report of GPI " << int(data[0]));
    }
    GpioInputPin* pin = input(data[0]);
    if (pin == nullptr)
        TRACE_STREAM(gpioScope, 1, "DQNGpioHandler, pin not found " << int(data[0]));
    else if (command == SLAVE_LEVEL)
        pin->levelReport(data[1]);
    else
        pin->edge(data[1]);
    return true;
}

std::vector<GpioOutputPin*> GPIOHandler::restoredPins() const
{
    std::vector<GpioOutputPin*> pins;
    for (size_t index = LINES; index < outputs.size(); ++index)
        pins.push_back(outputs[index].get());
    for (size_t index = 0; index < LINES && index < outputs.size(); ++index)
        pins.push_back(outputs[index].get());
    return pins;
}

void GPIOHandler::onAnalysisStart()
{
    for (GpioOutputPin* pin : restoredPins())
        pin->saveForAnalysis();
}

void GPIOHandler::onAnalysisStop()
{
    for (GpioOutputPin* pin : restoredPins())
        pin->restoreAfterAnalysis();
}

void GPIOHandler::onRunStart()
{
    for (GpioOutputPin* pin : restoredPins())
    {
        pin->saveForRun();
        if (pin == runPulse.pin)
            pin->pulse(!pin->currentLevel(), runPulse.durationMs, nullptr);
    }
}

void GPIOHandler::onRunStop()
{
    for (GpioOutputPin* pin : restoredPins())
        pin->restoreAfterRun();
}

void GPIOHandler::tick()
{
    if (!started)
        return;
    for (auto& pin : inputs)
        pin->tick();
}

bool GPIOHandler::setRunPulse(int32_t type, int32_t pin, uint32_t durationMs)
{
    GpioOutputPin* selected = nullptr;
    if (type == PULSE_OUTPUT && pin >= 0 && pin < LINES)
        selected = output(FIRST_OUTPUT + pin);
    else if (type == PULSE_CONTACT && externalContacts && pin >= 0 && pin < CONTACTS)
        selected = output(FIRST_CONTACT + pin);
    else if (type != PULSE_NONE)
        return false;
    runPulse = RunPulse{type, selected, durationMs};
    return true;
}
