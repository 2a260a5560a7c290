#include "FennoPeltier.h"

#include "FennoAntiWindupPID.h"
#include "InitSignal.h"
#include "PIDRegistry.h"

namespace
{
constexpr double TEMPERATURE_KP = 3.5;
constexpr double TEMPERATURE_KI = 0.03;
constexpr double TEMPERATURE_KD = 60;
constexpr double CURRENT_MIN = -4.5;
constexpr double CURRENT_MAX = 4.5;
constexpr double CURRENT_KP = 0.8;
constexpr double CURRENT_KI = 5;
constexpr double CURRENT_KD = 0;
constexpr double DUTY_MIN = -52;
constexpr double DUTY_MAX = 70;
}  // namespace

FennoPeltier::FennoPeltier(Side side)
    : AppProcess(side == Side::LEFT ? "FennoPeltierLeft" : "FennoPeltierRight", PRIORITY, STACK_SIZE, 1), side(side),
      temperatureController(std::make_unique<Fenno::AntiWindupPID>(side == Side::LEFT ? "LTMP" : "RTMP",
                                                                   TEMPERATURE_KP, TEMPERATURE_KI, TEMPERATURE_KD, 1,
                                                                   CURRENT_MIN, CURRENT_MAX)),
      currentController(std::make_unique<Fenno::AntiWindupPID>(side == Side::LEFT ? "LCUR" : "RCUR", CURRENT_KP,
                                                               CURRENT_KI, CURRENT_KD, 1, DUTY_MIN, DUTY_MAX))
{
}

FennoPeltier::~FennoPeltier() = default;

void FennoPeltier::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}

void FennoPeltier::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2 && side == Side::LEFT)
        registerCommands();
    AppProcess::DefaultInitHandler(signal);
}
