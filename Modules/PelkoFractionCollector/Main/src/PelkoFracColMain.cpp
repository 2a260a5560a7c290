#include "PelkoFracColMain.h"

#include "AbortSignal.h"
#include "AcquisitionController.h"
#include "Assertion.h"
#include "ConcurrTrnspAct_ClientConfig.h"
#include "ConcurrentTransportAction.h"
#include "Cosy.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EETagHandler.h"
#include "EventController.h"
#include "EventSignal.h"
#include "OpSeqActionLocked.h"
#include "FPGADriver.h"
#include "FracColLists.h"
#include "FracColRules.h"
#include "FracColSyntax.h"
#include "FracColMainMaker.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionConfigFeedBack.h"
#include "FractionDataConfigSig.h"
#include "FractionDelaySensorConfigSig.h"
#include "FractionCollectionProcess.h"
#include "InitSignal.h"
#include "LeakSensorA1.h"
#include "LeakSensorProcess.h"
#include "OwnedProcess.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PelkoFCAutomationDevice.h"
#include "PelkoRobot.h"
#include "RobotLockedAction.h"
#include "Rational.h"
#include "RegisterForRemoteServiceSig.h"
#include "RemoteClient.h"
#include "RobotLeakReadings.h"
#include "ServiceSlot.h"
#include "TagActivationCmdSig.h"
#include "TagClientRegistrationSig.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <iomanip>

namespace
{
constexpr const char* NAME = "PelkoFracColMain";
// The acquisition controller's base tick.
const Rational ACQUISITION_TICK(5, 1000);
// The poll for the external leak sensor: once a second, until bit 0 of the register shows it.
constexpr uint32_t PRESENCE_PERIOD_MS = 1000;
constexpr uint32_t PRESENCE_TIMER_COOKIE = 1;
constexpr uint32_t EXTERNAL_LEAK_SENSOR_REGISTER = 0x40020E04;
// The first of the fraction collection's three raw-data sources.
constexpr uint16_t FIRST_RAW_DATA_SOURCE = 200;
// The reply of a command that no device of the module takes.
constexpr int32_t REPLY_NOT_HANDLED = 503;

// The remote service whose client the module is: (change event, kept in NVRAM, servers, auto-connect).
constexpr const char* MAX_FLOW_LIMIT = "MaxFlowLimit";
constexpr int32_t MAX_FLOW_LIMIT_EVENT = 3528;
constexpr bool MAX_FLOW_LIMIT_NVRAM = true;
constexpr int32_t MAX_FLOW_LIMIT_SERVERS = 5;
constexpr bool MAX_FLOW_LIMIT_AUTO_CONNECT = true;

// The module's two leak sensors: slot, name, present from the start, raw-data sources (PTC, ambient).
struct LeakSensorSetup
{
    uint32_t slot;
    const char* name;
    bool present;
    uint16_t ptcSource;
    uint16_t ambientSource;
    double (*value)();
};
constexpr LeakSensorSetup PLANE_LEAK_SENSOR{0, "LeakPlane", true, 301, 300, &RobotLeakReadings::leakPlaneValue};
constexpr LeakSensorSetup EXTERNAL_LEAK_SENSOR{2, "External", false, 303, 0, &RobotLeakReadings::externalValue};

TraceScope mainScope(NAME);

// The tubing from the valve to the delay sensor of the module as fitted, and the valve's own inner volume.
constexpr double TUBING_INNER_DIAMETER_MM = 1.6;
constexpr double TUBING_LENGTH_MM = 59.0;
constexpr double VALVE_INNER_VOLUME = 84.0;
constexpr double PI = 3.14159265359;
// The rest of the delay-sensor configuration.
constexpr double VALVE_TO_TIP = 40.0;
constexpr double CANCEL_ADVANCE = 0.8;
constexpr int32_t CAPABILITIES = 1;

// The EEPROM tags of the module: (name, type, channel), all local.
struct TagRegistration
{
    const char* name;
    int32_t type;
    uint16_t channel;
};
constexpr TagRegistration moduleTags[] = {{"TUBING", 1, 6}, {"FRACVALV", 1, 9}, {"TestTest", 1, 8}};

// The placeholders of the fraction collection's lists and the lists of the module bound to them.
constexpr std::pair<const char*, const char*> listSelectors[] = {{"-6", "-9"}, {"-7", "-10"}, {"-8", "-11"}};

class Maker final : public FracColMainMaker
{
public:
    AppProcess* create() override { return new PelkoFracColMain; }
};

Maker maker;
const ServiceSlot<FracColMainMaker>::Registrar makerRegistrar(maker);
}  // namespace

PelkoFracColMain::PelkoFracColMain()
    : OpSeqDeviceProcess(NAME, false, PRIORITY), leakSensors(std::make_unique<LeakSensorProcess>())
{
    makeSequencingDevices();
    leakSensors->Start();
    // The sensors go into their slots before the first INIT phase reaches the leak-sensor process.
    createLeakSensors();
    robot = new PelkoRobot;
    collection = new FractionCollectionProcess;
    robot->Start();
    collection->Start();
    addDevice(&PelkoFCAutomationDevice::instance());
}

PelkoFracColMain::~PelkoFracColMain()
{
    (void)OSUtil::KillProcess(GetPid());
    // The device lives on for a later main of the program.
    PelkoFCAutomationDevice::instance().clearHostPid();
    PelkoFCAutomationDevice::instance().setRequestLog(nullptr);
    delete collection;
    delete robot;
    killAndDelete(leakSensors);
    // After the robot: its devices execute composites and waits in this block until it has ended.
    destroySequencingDevices();
}

void PelkoFracColMain::createLeakSensors()
{
    auto make = [this](const LeakSensorSetup& setup) {
        auto* sensor = new LeakSensorA1(&RobotLeakReadings::temperature, setup.value, setup.present);
        sensor->setName(setup.name);
        sensor->configureRawData(setup.ptcSource, setup.ambientSource, ACQUISITION_TICK);
        leakSensors->registerSensorAt(setup.slot, sensor);
        return sensor;
    };
    (void)make(PLANE_LEAK_SENSOR);
    externalLeakSensor = make(EXTERNAL_LEAK_SENSOR);
}

void PelkoFracColMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        AcquisitionController::instance()->ConfigureRawData(signal->getPid("RawDataManagerProcess"),
                                                            signal->getPid("RawDataTimerProcess"), ACQUISITION_TICK);
        break;
    case 2:
        FracColRules::registerWith(signal->getPid("EventController"), collection->GetPid());
        FracColSyntax::registerSyntax();
        registerRemoteService(signal->getPid("RemoteClientAdminProcess", true));
        // The robot's bed configuration goes to the fraction collection.
        OSUtil::Send(new FractionConfigFeedBack(collection->GetPid()), robot->GetPid());
        OSUtil::Send(new FractionDataConfigSig(FIRST_RAW_DATA_SOURCE), collection->GetPid());
        registerTransportClients(signal->getPid("Parser"));
        requestLog = std::make_unique<DiagBuffer>("PelkoFC_IF_Sigs", "%d,%s,%d", DIAG_RAM, 100, DIAG_TS_SECONDS, 4);
        requestLog->enterString("SecsSince1970, sigType, snd-rcv, SigId");
        PelkoFCAutomationDevice::instance().setRequestLog(requestLog.get());
        break;
    case 3:
        fpga = FPGADriver::instance();
        calculateDeadVolumeValveToSensor(TUBING_INNER_DIAMETER_MM);
        OSUtil::Send(new FractionDelaySensorConfigSig(deadVolumeValveToSensor, VALVE_TO_TIP, CANCEL_ADVANCE, CAPABILITIES),
                     collection->GetPid());
        for (const TagRegistration& tag : moduleTags)
            EETagHandler::Instance()->RegisterTag(tag.name, tag.type, tag.channel, true);
        break;
    case 5:
    {
        FracColLists::write(signal->getPid("Parser"));
        const int32_t tagHandler = signal->getPid("TagHandler");
        auto* valveTag = new TagActivationCmdSig("FRACVALV");
        valveTag->setJob(0);
        OSUtil::Send(valveTag, tagHandler);
        // The tubing's tag events come to this process, which hands them to its devices.
        OSUtil::Send(new TagClientRegistrationSig(PelkoFracTubing::TAG_NAME, GetPid()), tagHandler);
        break;
    }
    case 6:
        AcquisitionController::instance()->Start();
        for (const auto& [selector, list] : listSelectors)
            Cosy::setListSelector(selector, list);
        EventController::sendTrigger(TRIGGER_STARTED);
        if (presenceTimer == nullptr)
            presenceTimer = OSUtil::SetTimer(PRESENCE_PERIOD_MS, PRESENCE_TIMER_COOKIE, -1, nullptr);
        break;
    default:
        break;
    }
    OpSeqDeviceProcess::DefaultInitHandler(signal);
}

void PelkoFracColMain::calculateDeadVolumeValveToSensor(double innerDiameter)
{
    // Negative: the sensor lies before the valve in the flow.
    deadVolumeValveToSensor = -(innerDiameter * innerDiameter * 0.25 * PI * TUBING_LENGTH_MM + VALVE_INNER_VOLUME);
    TRACE_STREAM(mainScope, 1,
                 std::fixed << std::setprecision(1)
                            << "PelkoFracColMain::calculateDeadVolumeValveToSensor(): length " << TUBING_LENGTH_MM
                            << "mm, id " << innerDiameter << "mm, inner vol valve " << VALVE_INNER_VOLUME
                            << "ul--> deadVolume " << deadVolumeValveToSensor << "ul");
}

void PelkoFracColMain::registerRemoteService(int32_t remoteClientAdmin)
{
    clientAdmin = remoteClientAdmin;
    if (clientAdmin == -1)
        return;
    auto* registration = new RegisterForRemoteServiceSig();
    registration->Fill(MAX_FLOW_LIMIT, MAX_FLOW_LIMIT_EVENT, MAX_FLOW_LIMIT_NVRAM, MAX_FLOW_LIMIT_SERVERS,
                       MAX_FLOW_LIMIT_AUTO_CONNECT);
    OSUtil::Send(registration, clientAdmin);
}

int32_t PelkoFracColMain::clientRequestToSetupRemoteServer(TotabSignal& command)
{
    std::string text = std::string("PelkoFracColMain::clientRequestToSetupRemoteServer(): ") + command.getStr(0, 0) +
                       " to server " + command.getStr(1, 0);
    if (command.hasArg(2))
        text += ", idx: " + std::to_string(command.getInt(2, 0));
    if (!RemoteClient::sameName(command.getStr(0, 0), MAX_FLOW_LIMIT))
    {
        // The administration forwards only the service registered above.
        PANIC((text + " ... wrong RemoteService request").c_str());
        return REPLY_NOT_HANDLED;
    }
    TRACE_STREAM(mainScope, 1, text << " --> reply " << 0);
    return 0;
}

void PelkoFracColMain::registerTransportClients(int32_t parserPid)
{
    const std::pair<int32_t, const char*> clients[] = {
        {parserPid, "FracCol_Commands"},
        {ConcurrTrnspAct_ClientConfig::SEQUENCER_KEY, "FracCol_Cosy"},
        {ConcurrTrnspAct_ClientConfig::ANALYSIS_KEY, "FracCol_CosyAnalysis"},
    };
    for (const auto& [key, id] : clients)
        (new ConcurrTrnspAct_ClientConfig(key, id, CLIENT_EC_GROUP))->execute();
}

void PelkoFracColMain::sigHandler(SigBase* signal)
{
    if (auto* request = signalCast<FractionCollectionHWIFSig>(signal))
        PelkoFCAutomationDevice::instance().sigHandler(request);
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
        sigHandler(expiry);
    else
        OpSeqDeviceProcess::sigHandler(signal);
}

void PelkoFracColMain::sigHandler(TimeOverSignal* signal)
{
    TRACE_STREAM(mainScope, 1, "PelkoFracColMain::sigHandler( TimeOverSignal* )");
    if (handleTimeOverSignal(signal))
        return;
    // An expiry that was already queued when the presence timer was killed.
    if (presenceTimer == nullptr && signal->getCookie() == PRESENCE_TIMER_COOKIE)
    {
        TRACE_STREAM(mainScope, 1, "PelkoFracColMain::sigHandler( TimeOverSignal* ): expiry of the killed presence timer dropped");
        signal->free();
        return;
    }
    PANIC("PelkoFracColMain::sigHandler( TimeOverSignal* ): unhandled!");
    signal->free();
}

bool PelkoFracColMain::handleTimeOverSignal(TimeOverSignal* signal)
{
    TRACE_STREAM(mainScope, 1, "PelkoFracColMain::handleTimeOverSignal()");
    if (presenceTimer == nullptr || signal->getTimer() != presenceTimer)
        return false;
    checkExternalLeakSensorIsPresent();
    signal->free();
    return true;
}

void PelkoFracColMain::checkExternalLeakSensorIsPresent()
{
    const uint32_t value = fpga != nullptr ? fpga->GetRegister32(EXTERNAL_LEAK_SENSOR_REGISTER) : 0;
    TRACE_STREAM(mainScope, 1,
                 "PelkoFracColMain::checkExternalLeakSensorIsPresent(): 0x" << std::hex << value << std::dec);
    if ((value & 1u) == 0)
        return;
    TRACE_STREAM(mainScope, 1, "PelkoFracColMain::checkExternalLeakSensorIsPresent(): LeakSensor is present!");
    // The sensor's process takes the change at its next evaluation.
    externalLeakSensor->markChanged();
    killPresenceTimer();
}

void PelkoFracColMain::killPresenceTimer()
{
    if (presenceTimer == nullptr)
        return;
    OSUtil::KillTimer(presenceTimer);
    presenceTimer = nullptr;
}

void PelkoFracColMain::sigHandler(TotabSignal* signal)
{
    TRACE_STREAM(mainScope, 1, "PelkoFracColMain::sigHandler( pTotabSig* ): " << signal->getInstruction());
    if (clientAdmin != -1 && signal->getSender() == clientAdmin)
    {
        const int32_t reply = clientRequestToSetupRemoteServer(*signal);
        signal->setReplyCode(reply);
        signal->setAck(reply == 0 ? 1 : 0);
        signal->ReturnToSender();
        return;
    }
    if (offerToDevices(signal))
        return;
    // Registered for the module, taken by no device of it: refused, and the module goes on.
    TRACE_STREAM(mainScope, 1, "PelkoFracColMain: no device takes " << signal->getInstruction());
    signal->setAck(0);
    signal->setReplyCode(REPLY_NOT_HANDLED);
    signal->ReturnToSender();
}

void PelkoFracColMain::distributeEvent(EventSignal* signal)
{
    if (signal->getEventId() == FracColRules::EVENT_STARTUP_DONE)
    {
        TRACE_STREAM(mainScope, 1, "PelkoFracColMain::sigHandler( IEV_PELKO_FRACOL_STARTUP_DONE )");
        auto* ready = new FractionCollectionHWReadySig(1);
        PelkoFCAutomationDevice::instance().logRequest(ready->getSigType(), "snd", ready->getSigId());
        OSUtil::Send(ready, collection->GetPid());
    }
    if (signal->getEventId() == FracColRules::EVENT_STARTUP || signal->getEventId() == FracColRules::EVENT_STARTUP_DONE)
        initialiseRobot();
    OpSeqDeviceProcess::distributeEvent(signal);
}

void PelkoFracColMain::initialiseRobot()
{
    static constexpr const char* INIT_NAME = "Init startup";
    OpSeqActionLocked* locked = createRobotLockedAction(1, INIT_NAME);
    locked->forwardToDevice(new ConcurrentTransportAction(ConcurrentTransportAction::KIND_INIT, INIT_NAME));
    locked->execute();
}

void PelkoFracColMain::DefaultAbortHandler(AbortSignal* signal)
{
    TRACE_STREAM(mainScope, 1, "PelkoFracColMain::abortHandler()");
    OpSeqDeviceProcess::DefaultAbortHandler(signal);
}

void PelkoFracColMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1)
        killPresenceTimer();
    if (signal->getPhase() == 5)
    {
        AcquisitionController::destroyInstance();
        PelkoFCAutomationDevice::instance().setRequestLog(nullptr);
        requestLog.reset();
    }
    OpSeqDeviceProcess::DefaultDeInitHandler(signal);
}
