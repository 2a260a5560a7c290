#include "DQNValveMain.h"

#include "BoardTemperature.h"
#include "CanSlaveAppSig.h"
#include "DQNClusterValve.h"
#include "DQNValveEvents.h"
#include "DQNValveTestBlocks.h"
#include "DQNVoutMonitor.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FPGADriver.h"
#include "HostedSlaveRunProgram.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "SyntaxTableEntry.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t POLL_COOKIE = 1;
constexpr uint32_t STARTUP_BITS = 0x50;
constexpr double BOARD_TEMPERATURE = 25.0;

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"~DCV:POS <inout:Int_0_1><inout:Int_0_1>", DQNValveMain::TOKEN_POSITION, "DQNValveMain", nullptr, NON_OFFICIALS},
    {"~DCV:STAT? <out:Int_0_1024><out:Int_0_1024>", DQNValveMain::TOKEN_STATUS, "DQNValveMain", nullptr, NON_OFFICIALS},
};

double boardTemperature()
{
    return BOARD_TEMPERATURE;
}
}  // namespace

DQNValveMain::DQNValveMain()
    : AppProcess("DQNValveMain", PRIORITY, STACK_SIZE, 1), supply(std::make_unique<DQNVoutMonitor>())
{
}

DQNValveMain::~DQNValveMain() = default;

void DQNValveMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        BoardTemperature::registerSource(&boardTemperature);
        break;
    case 2:
    {
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        const int32_t controller = signal->getPid("EventController");
        DQNValveEvents::registerAll(controller);
        supply->registerRules(controller);
        break;
    }
    case 3:
        fpga = FPGADriver::instance();
        valve = std::make_unique<DQNClusterValve>(*fpga);
        DQNValveTestBlocks::allocate();
        (void)fpga->OrToRegister32(VALVE_REGISTER, STARTUP_BITS);
        break;
    case 6:
        InstructionSignal::sendUnanswered(signal->getPid("Parser"), hostedSlaveRunProgram());
        EventController::sendTrigger(DQNValveEvents::TRIGGER_STARTED);
        pollTimer = OSUtil::SetTimer(POLL_MS, POLL_COOKIE, -1, nullptr);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void DQNValveMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1 && pollTimer != nullptr)
    {
        OSUtil::KillTimer(pollTimer);
        pollTimer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void DQNValveMain::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
    {
        handleCommand(*command);
        command->ReturnToSender();
    }
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        supply->onEvent(*event);
        event->free();
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        if (expiry->getCookie() == POLL_COOKIE)
            supply->poll();
        expiry->free();
    }
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        handleSlaveMessage(*message);
        message->free();
    }
    else
        handleSystemSignal(signal);
}

void DQNValveMain::handleSlaveMessage(const CanSlaveAppDataSig& message)
{
    std::vector<uint8_t> data(CanSlaveAppDataSig::MAX_DATA_LENGTH);
    data.resize(message.copyData(data.data(), static_cast<uint8_t>(data.size())));
    const DQNClusterValve::Answer answer = valve->handleSlaveCommand(message.getCommand(), data);
    if (!answer.send)
        return;
    auto* bytes = new uint8_t[answer.data.size()];
    std::copy(answer.data.begin(), answer.data.end(), bytes);
    OSUtil::Send(new CanSlaveAppDataSig(VALVE_GROUP, answer.command, bytes, static_cast<uint8_t>(answer.data.size())),
                 message.getSender());
}

void DQNValveMain::handleCommand(TotabSignal& command)
{
    switch (command.getToken())
    {
    case TOKEN_POSITION:
        valve->moveValveDirect(command.getInt(0, 0), command.getInt(1, 0));
        break;
    case TOKEN_STATUS:
        (void)command.setInt(static_cast<int32_t>(fpga->GetRegister32(VALVE_REGISTER)), 0, 0);
        (void)command.setInt(static_cast<int32_t>(fpga->GetRegister32(SECOND_REGISTER)), 1, 0);
        break;
    default:
        return;
    }
    command.setReplyCode(0);
    command.setAck(1);
}
