#include "GPIOHandler.h"

#include "DeInitSignal.h"
#include "FPGADriver.h"
#include "FixedPoint.h"
#include "GPIOInterruptSignal.h"
#include "InitSignal.h"
#include "InterruptController.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "SyntaxTableEntry.h"
#include "Trace.h"
#include "LibraryForm.h"
#include "LocalGpioOutputPin.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "TotabSignal.h"

#include <atomic>
#include <string>

namespace
{
constexpr int32_t O = LIBRARY_FORM ? 37500 : 0;
constexpr int32_t FIRST_OUTPUT = 8;
constexpr uint32_t CONTROL = 0x4000;
constexpr uint32_t QUERY = 0x1;

TraceScope gpioScope("DQNGpioHandler");

constexpr uint8_t INTERRUPT_UNIT = 4;
constexpr uint32_t INTERRUPT_SOURCE = 12;
constexpr int32_t PULSE_DECIMALS = 3;

// The connector process that takes the interrupt routine's reports; -1 while none is installed.
std::atomic<int32_t> interruptReceiver{-1};

constexpr int32_t pulseToken(int32_t line)
{
    return (line == 0 ? 16671 : 16743 + line) + O;
}

// The pulse commands "GPO0:PULS" to "GPO7:PULS", built once.
struct PulseCommands
{
    std::array<std::string, GPIOHandler::OUTPUT_COUNT> texts;
    std::array<SyntaxTableEntry, GPIOHandler::OUTPUT_COUNT> rows{};

    PulseCommands()
    {
        for (int32_t n = 0; n < GPIOHandler::OUTPUT_COUNT; ++n)
        {
            texts[n] = "GPO" + std::to_string(n) + ":PULS <inout:Int_0_1><inout:Fixed_0_10_3>";
            rows[n] = SyntaxTableEntry{texts[n].c_str(), pulseToken(n), "DQNProcess", nullptr, CONTROL};
        }
    }
};

// The tokens of line n's output parameter: query, actual query, set, time table.
constexpr int32_t outputToken(int32_t line, int32_t role)
{
    return (line == 0 ? 16667 : 16712 + 4 * line) + role + O;
}
constexpr int32_t QUERY_ROLE = 0;
constexpr int32_t ACTUAL_ROLE = 1;
constexpr int32_t SET_ROLE = 2;

// The descriptors of the outputs, with their syntax texts, built once.
struct OutputDescriptions
{
    std::array<std::string, GPIOHandler::OUTPUT_COUNT * 4> texts;
    std::array<const char*, GPIOHandler::OUTPUT_COUNT> homes{};
    std::array<ParameterDescription, GPIOHandler::OUTPUT_COUNT> descriptions{};

    OutputDescriptions()
    {
        for (int32_t n = 0; n < GPIOHandler::OUTPUT_COUNT; ++n)
        {
            const std::string name = "GPO" + std::to_string(n);
            std::string* text = &texts[4 * n];
            text[0] = name + " <inout:Int_0_1>";
            text[1] = name + "? <out:Int_0_1>";
            text[2] = "ACT:" + name + "? <out:Int_0_1>";
            text[3] = name + " 1";
            homes[n] = text[3].c_str();
            using D = ParameterDescription;
            descriptions[n] = D{D::KIND_BASIC,
                                D::CATEGORY_HOME,
                                1,
                                1,
                                3,
                                {{D::ROLE_SET, text[0].c_str(), CONTROL, outputToken(n, SET_ROLE)},
                                 {D::ROLE_QUERY, text[1].c_str(), QUERY, outputToken(n, QUERY_ROLE)},
                                 {D::ROLE_ACTUAL, text[2].c_str(), QUERY, outputToken(n, ACTUAL_ROLE)},
                                 {}},
                                2,
                                &homes[n]};
        }
    }
};

const OutputDescriptions& outputDescriptions()
{
    static const OutputDescriptions built;
    return built;
}

const PulseCommands& pulseCommands()
{
    static const PulseCommands built;
    return built;
}
}  // namespace

int GPIOHandler::interruptRoutine()
{
    FPGADriver* fpga = FPGADriver::instance();
    const uint32_t finished = fpga->GetRegister32(LocalGpioOutputPin::PULSE_FINISHED) &
                              fpga->GetRegister32(LocalGpioOutputPin::PULSE_INTERRUPTS);
    const int32_t receiver = interruptReceiver;
    for (int32_t n = 0; n < OUTPUT_COUNT; ++n)
    {
        const uint32_t bit = 1u << n;
        if ((finished & bit) == 0)
            continue;
        if (receiver >= 0)
            OSUtil::Send(new GPIOInterruptSignal(static_cast<uint32_t>(FIRST_OUTPUT + n), GPIOInterruptSignal::PULSE_DONE),
                         receiver);
        (void)fpga->ModifyRegister32(LocalGpioOutputPin::PULSE_FINISHED, bit, 0);
    }
    return 1;
}

GPIOHandler::GPIOHandler() = default;

GPIOHandler::~GPIOHandler() = default;

void GPIOHandler::init(InitSignal& signal, const std::string& owner)
{
    const auto& outputTable = outputDescriptions().descriptions;
    switch (signal.getPhase())
    {
    case 1:
        ownerName = owner;
        for (int32_t n = 0; n < OUTPUT_COUNT; ++n)
        {
            ParameterHandler::registerParameter(&outputTable[n], ownerName.c_str(), ownerName.c_str(), false, -1);
            outputs[n] = std::make_unique<LocalGpioOutputPin>(FIRST_OUTPUT + n);
        }
        break;
    case 2:
        Parser::registerSyntaxList(OUTPUT_COUNT, pulseCommands().rows.data());
        break;
    case 4:
        interruptReceiver = OSUtil::GetCurrentPid();
        interruptInstalled =
            InterruptController::installHandler(INTERRUPT_UNIT, &GPIOHandler::interruptRoutine, INTERRUPT_SOURCE) != 0;
        break;
    case 6:
        ParameterHandler::manageParameters("ar", {&outputTable[0], &outputTable[1], &outputTable[2], &outputTable[3],
                                                  &outputTable[4], &outputTable[5], &outputTable[6], &outputTable[7]});
        break;
    default:
        break;
    }
}

void GPIOHandler::deinit(DeInitSignal& signal)
{
    if (signal.getPhase() == 5)
    {
        // A later start in this run has a new interrupt controller: the routine goes with this one.
        if (interruptInstalled)
            (void)InterruptController::removeHandler(INTERRUPT_UNIT, INTERRUPT_SOURCE);
        interruptInstalled = false;
        interruptReceiver = -1;
        for (int32_t n = 0; n < OUTPUT_COUNT; ++n)
            ParameterHandler::unregisterParameter(&outputDescriptions().descriptions[n], outputToken(n, SET_ROLE),
                                                  ownerName.c_str());
    }
    else if (signal.getPhase() == 6)
    {
        for (auto& output : outputs)
            output.reset();
    }
}

bool GPIOHandler::handleTotabSignal(TotabSignal& command)
{
    const int32_t token = command.getToken();
    for (int32_t n = 0; n < OUTPUT_COUNT; ++n)
    {
        if (outputs[n] == nullptr)
            continue;
        if (token == pulseToken(n))
        {
            const auto durationMs = static_cast<uint32_t>(command.getFixedPoint(1, 0).getRawAt(PULSE_DECIMALS));
            outputs[n]->pulse(command.getInt(0, 0) != 0, durationMs, command.takeSyncSignalIfAny());
        }
        else if (token == outputToken(n, SET_ROLE))
            outputs[n]->setLevel(command.getInt(0, 0) != 0);
        else if (token == outputToken(n, ACTUAL_ROLE))
            (void)command.setInt(outputs[n]->currentLevel() ? 1 : 0, 0, 0);
        else
            continue;
        command.setAck(1);
        return true;
    }
    return false;
}

void GPIOHandler::handleInterruptSignal(const GPIOInterruptSignal& signal)
{
    const uint32_t pin = signal.getPin();
    if (pin >= FIRST_OUTPUT && pin < FIRST_OUTPUT + OUTPUT_COUNT && outputs[pin - FIRST_OUTPUT] != nullptr)
        outputs[pin - FIRST_OUTPUT]->pulseDone(0);
    else
        TRACE_STREAM(gpioScope, 1, "DQNGpioHandler, unexpected pin " << pin);
}
