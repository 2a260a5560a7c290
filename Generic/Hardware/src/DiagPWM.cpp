#include "DiagPWM.h"

#include "Assertion.h"
#include "CommandRegistrar.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "InterruptController.h"
#include "TotabSignal.h"

#include <cmath>

namespace
{
constexpr int32_t REPLY_BAD_ARGUMENT = 502;

std::atomic<DiagPWM*>& programInstance()
{
    static std::atomic<DiagPWM*> instance{nullptr};
    return instance;
}
}  // namespace

DiagPWM::DiagPWM(uint8_t count, uint32_t dataAddress, unsigned tickMs)
    : AppTInt("DiagPWM", tickMs, 8000, 0), averageLength(static_cast<uint16_t>(1000 / (tickMs == 0 ? 1 : tickMs)))
{
    DiagPWM* none = nullptr;
    if (!programInstance().compare_exchange_strong(none, this))
    {
        PANIC("DiagPWM: 2nd instance");
        return;
    }
    owner = true;
    registerUnit(count, CONTROL_ADDRESS, dataAddress, INTERRUPT_SOURCE);
}

DiagPWM::~DiagPWM()
{
    terminate();
    if (owner)
        programInstance().store(nullptr);
}

void DiagPWM::registerUnit(uint8_t count, uint32_t controlAddress, uint32_t dataAddress, uint8_t interruptSource)
{
    if (!registrationOpen)
    {
        PANIC("DiagPWM: Too late for unit registration");
        return;
    }
    const uint8_t first = channelCount;
    units[first] = std::make_unique<DiagPWMUnit>(count, dataAddress, controlAddress, interruptSource, averageLength);
    channelCount = static_cast<uint8_t>(first + count);
}

bool DiagPWM::registerCommands()
{
    static const CommandRegistrar::Row rows[] = {
        {"~PWM? <inout:Int_0_255><out:Int_0_65535>", TOKEN_PWM, "DiagPWM", nullptr, CommandRegistrar::NON_OFFICIALS},
    };
    return CommandRegistrar::RegisterSyntaxList(1, rows);
}

const DiagPWMUnit* DiagPWM::unitOf(uint8_t channel, uint8_t& index)
{
    DiagPWM* pwm = programInstance().load();
    if (pwm == nullptr || channel >= pwm->channelCount)
    {
        PANIC("channel not found");
        return nullptr;
    }
    const auto unit = std::prev(pwm->units.upper_bound(channel));
    index = static_cast<uint8_t>(channel - unit->first);
    return unit->second.get();
}

uint16_t DiagPWM::getDutyRaw(uint8_t channel)
{
    uint8_t index = 0;
    const DiagPWMUnit* unit = unitOf(channel, index);
    return unit == nullptr ? 0 : unit->dutyRaw(index);
}

int64_t DiagPWM::linearMicroDegrees(int64_t duty)
{
    return duty * 1000000 / 65536 * 212766000 / 1000000 - 68085120;
}

double DiagPWM::getTemperature(uint8_t channel)
{
    uint8_t index = 0;
    const DiagPWMUnit* unit = unitOf(channel, index);
    return linearMicroDegrees(unit == nullptr ? 0 : unit->dutyAverage(index)) / 1000000.0;
}

int DiagPWM::getTemperatureMilli(uint8_t channel)
{
    uint8_t index = 0;
    const DiagPWMUnit* unit = unitOf(channel, index);
    return static_cast<int>(linearMicroDegrees(unit == nullptr ? 0 : unit->dutyAverage(index)) / 1000);
}

int DiagPWM::getLastTemperatureMilli(uint8_t channel)
{
    uint8_t index = 0;
    const DiagPWMUnit* unit = unitOf(channel, index);
    return static_cast<int>(linearMicroDegrees(unit == nullptr ? 0 : unit->dutyRaw(index)) / 1000);
}

double DiagPWM::getRatioTemperature(uint8_t channel)
{
    uint8_t index = 0;
    const DiagPWMUnit* unit = unitOf(channel, index);
    const double r = (unit == nullptr ? 0 : unit->ratioAverage(index)) / 65536.0;
    return -200 * std::pow(0.85 - r, 3) + 425 * r - 273;
}

void DiagPWM::tick()
{
    if (!owner)
        return;
    for (const auto& [first, unit] : units)
        unit->sample();
}

void DiagPWM::closeRegistration()
{
    registrationOpen = false;
    if (!owner)
        return;
    for (const auto& [first, unit] : units)
        InterruptController::installHandler(INTERRUPT_UNIT, &DiagPWM::handleInterrupt, unit->getInterruptSource());
}

void DiagPWM::removeHandlers()
{
    if (!owner)
        return;
    for (const auto& [first, unit] : units)
        InterruptController::removeHandler(INTERRUPT_UNIT, unit->getInterruptSource());
}

void DiagPWM::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 4)
        closeRegistration();
    AppTInt::DefaultInitHandler(signal);
}

void DiagPWM::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 3)
        removeHandlers();
    AppTInt::DefaultDeInitHandler(signal);
}

int DiagPWM::handleInterrupt()
{
    DiagPWM* pwm = programInstance().load();
    if (pwm == nullptr)
        return 0;
    for (const auto& [first, unit] : pwm->units)
    {
        if (unit->service())
            return 1;
    }
    return 0;
}

void DiagPWM::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else
        AppTInt::sigHandler(signal);
}

void DiagPWM::handleCommand(TotabSignal* command)
{
    const auto channel = static_cast<uint8_t>(command->getInt(0, 0));
    if (command->getToken() != TOKEN_PWM)
        command->setAck(0);
    else if (!owner || channel >= channelCount)
    {
        command->setReplyCode(REPLY_BAD_ARGUMENT);
        command->setAck(0);
    }
    else
    {
        (void)command->setInt(getDutyRaw(channel), 1, 0);
        command->setAck(1);
    }
    command->ReturnToSender();
}
