#include "DQNValveMain.h"

#include "BoardTemperature.h"
#include "ConnectSig.h"
#include "CanSlaveAppSig.h"
#include "CanSlaveValveSignal.h"
#include "DQNClusterValve.h"
#include "DQNValveAdcCheck.h"
#include "DQNValvePartners.h"
#include "DQNValveEvents.h"
#include "DQNValveTestBlocks.h"
#include "DQNValveTrace.h"
#include "DQNVoutMonitor.h"
#include "DeInitSignal.h"
#include "DiagADC.h"
#include "DisconnectSig.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FPGADriver.h"
#include "HostedSlaveRunProgram.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "LeakSensorA1.h"
#include "LeakSensorProcess.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "OwnedProcess.h"
#include "Parkade.h"
#include "Parser.h"
#include "Rational.h"
#include "RegServiceSig.h"
#include "RegUserSig.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "RemoteDqnValvePosSig.h"
#include "RemoteValvePositionSig.h"
#include "RequestConnectSig.h"
#include "RotaryValve.h"
#include "RotaryValveInfoSig.h"
#include "SyntaxTableEntry.h"
#include "ServiceInfoSig.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "ValveTagHandler.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t POLL_COOKIE = 1;
constexpr uint32_t LEAK_COOKIE = 2;
constexpr uint32_t STARTUP_BITS = 0x50;
constexpr double BOARD_TEMPERATURE = 25.0;
constexpr double LEAK_AMBIENT_OFFSET = 2.0;
constexpr uint16_t RAW_DATA_SOURCE = 1;

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"~DCV:POS <inout:Int_0_1><inout:Int_0_1>", DQNValveMain::TOKEN_POSITION, "DQNValveMain", nullptr, NON_OFFICIALS},
    {"~DCV:SIM_POS <inout:Int_0_1><inout:Int_0_1>", DQNValveMain::TOKEN_SIMULATED_POSITION, "DQNValveMain", nullptr,
     NON_OFFICIALS},
    {"~DCV:STAT? <out:Int_0_1024><out:Int_0_1024>", DQNValveMain::TOKEN_STATUS, "DQNValveMain", nullptr, NON_OFFICIALS},
};

double boardTemperature()
{
    return BOARD_TEMPERATURE;
}
}  // namespace

DQNValveMain::DQNValveMain()
    : AppProcess("DQNValveMain", PRIORITY, STACK_SIZE, 1),
      parkade(std::make_unique<Parkade>()),
      supply(std::make_unique<DQNVoutMonitor>()),
      leakSensors(std::make_unique<LeakSensorProcess>()),
      adcCheck(std::make_unique<DQNValveAdcCheck>()),
      partners(std::make_unique<DQNValvePartners>())
{
    leakSensors->Start();
    DQNValveAdcCheck* check = adcCheck.get();
    leakSensor = new LeakSensorA1([] { return boardTemperature() - LEAK_AMBIENT_OFFSET; },
                                  [check] { return check->readLeakValue(); }, false);
    leakSensors->registerSensor(leakSensor);
    // The valve's drive is this process: its slave messages come here instead of to a bus proxy.
    rotaryValve = std::make_unique<RotaryValve>(0, 39010, 39011, 39012, VALVE_GROUP, RAW_DATA_SOURCE, Rational(1, 1),
                                                GetPid());
    tagHandler = std::make_unique<ValveTagHandler>("RotaryValve", 0);
    rotaryValve->setEventControlParamsC(11, 39013, 39400);
    rotaryValve->setEventControlParamsA(8, 12, 39014, 39401);
    rotaryValve->setEventControlParamsB(12, 13, 0);
    rotaryValve->setEventControlIds(39015, 39016, 39017, 39018);
    rotaryValve->setPositionClusterClientParams(10, 14, 39019, 39402);
    rotaryValve->setPressureLimitClusterParams(11, 15, 39020, 39403);
    // A 4-port valve of 4 positions without a tag: its data are fixed.
    tagHandler->setValveData("4710-5555", "QXB0000123", 4, 4, 100, 200, {}, 200, 0);
    tagHandler->setEventControllerParameters(39021, 39022, 39023, 39404, 13);
    rotaryValve->Start();
    tagHandler->Start();
    parkade->Start();
}

DQNValveMain::~DQNValveMain()
{
    killAndDelete(tagHandler);
    killAndDelete(rotaryValve);
    // The leak sensor reads through the check: its process ends first.
    killAndDelete(leakSensors);
    killAndDelete(parkade);
}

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
        rotaryValvePid = signal->getPid("RotaryValve");
        remotePid = signal->getPid("Remote");
        (void)DiagADC::registerCommands();
        partners->setRemotePid(remotePid);
        OSUtil::Send(new RegServiceSig("DqnValvePos"), remotePid);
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
    {
        OSUtil::Send(new CanSlaveAppConSig, rotaryValvePid);
        leakTimer = OSUtil::SetTimer(LEAK_CHECK_MS, LEAK_COOKIE, -1, nullptr);
        InstructionSignal::sendUnanswered(signal->getPid("Parser"), hostedSlaveRunProgram());
        EventController::sendTrigger(DQNValveEvents::TRIGGER_STARTED);
        pollTimer = OSUtil::SetTimer(POLL_MS, POLL_COOKIE, -1, nullptr);
        auto* user = new RegUserSig;
        user->addService("ValvePath", true, false);
        OSUtil::Send(user, remotePid);
        break;
    }
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void DQNValveMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1)
        killTimers();
    AppProcess::DefaultDeInitHandler(signal);
}

void DQNValveMain::killTimers()
{
    for (IntervalTimer** timer : {&pollTimer, &leakTimer})
    {
        if (*timer != nullptr)
        {
            OSUtil::KillTimer(*timer);
            *timer = nullptr;
        }
    }
}

void DQNValveMain::checkLeakSensor()
{
    if (leakTimer == nullptr || (fpga->GetRegister32(VALVE_REGISTER) & LEAK_SENSOR_BIT) == 0)
        return;
    TRACE_STREAM(dqnValveTraceScope, 1, "DQNValveMain::sigHandler(TimeOverSignal): LeakSensor present");
    OSUtil::KillTimer(leakTimer);
    leakTimer = nullptr;
    leakSensor->markChanged();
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
        else if (expiry->getCookie() == LEAK_COOKIE)
            checkLeakSensor();
        expiry->free();
    }
    else if (handlePartnerSignal(signal))
        return;
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr || signalCast<CanSlaveValveSignal>(signal) != nullptr ||
             signalCast<CanSlaveAppRegSig>(signal) != nullptr || signalCast<RotaryValveInfoSig>(signal) != nullptr ||
             signalCast<RemoteClientOpenSig>(signal) != nullptr || signalCast<RemoteClientClosedSig>(signal) != nullptr)
        signal->free();
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        handleSlaveMessage(*message);
        message->free();
    }
    else
        handleSystemSignal(signal);
}

bool DQNValveMain::handlePartnerSignal(SigBase* signal)
{
    if (auto* request = signalCast<RequestConnectSig>(signal))
    {
        partners->onRequestConnect(request);
        return true;
    }
    if (auto* disconnect = signalCast<DisconnectSig>(signal))
        partners->onDisconnect(*disconnect);
    else if (auto* position = signalCast<RemoteDqnValvePosSig>(signal))
        partners->onValveRequest(*position, position->getSender() == GetPid());
    else if (auto* answer = signalCast<RemoteValvePositionSig>(signal))
        partners->onServerAnswer(*answer);
    else if (auto* info = signalCast<ServiceInfoSig>(signal))
        partners->onServiceInfo(*info);
    else if (auto* connect = signalCast<ConnectSig>(signal))
        partners->onConnect(*connect);
    else
        return false;
    signal->free();
    return true;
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
    case TOKEN_SIMULATED_POSITION:
        OSUtil::Send(new RemoteDqnValvePosSig(static_cast<int16_t>(command.getInt(0, 0)),
                                              static_cast<int16_t>(command.getInt(1, 0))),
                     GetPid());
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
