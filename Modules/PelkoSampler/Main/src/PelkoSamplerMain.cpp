#include "PelkoSamplerMain.h"

#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "BubbleSensor.h"
#include "DeInitSignal.h"
#include "DeviceCalibratedPeristalticPumps.h"
#include "DeviceSV.h"
#include "DeviceSampler.h"
#include "DeviceTransportLink.h"
#include "EETagHandler.h"
#include "EventController.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "InjectionValve.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "OpSeqDeviceLocking.h"
#include "PelkoDevicePeristaltic.h"
#include "Parser.h"
#include "RFTagHandler.h"
#include "Rational.h"
#include "RawDataPointSignal.h"
#include "RawDataPointSignalPool.h"
#include "RobotSamplerSlots.h"
#include "RobotSyntax.h"
#include "SamplerLists.h"
#include "SamplerObsFail.h"
#include "SamplerRules.h"
#include "SamplerSyntax.h"
#include "SamplerMainMaker.h"
#include "ServiceSlot.h"
#include "TagActivationCmdSig.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceSignalProbe.h"

namespace
{
constexpr const char* NAME = "PelkoSamplerMain";
TraceScope mainTrace(NAME);
// Listed and switchable in the trace shell; no line is written to them.
TraceScope totabTrace("PelkoSamplerMain_Totab");
TraceScope eventControlTrace("PelkoSamplerEventControl");

const Rational ACQUISITION_TICK(5, 1000);
const Rational TEST_COUNTER_INTERVAL(1, 50);
// Point signals on their way to the raw-data manager at once: 128 samples of the 5 ms channels.
constexpr size_t POINT_SIGNALS = 128;
constexpr int32_t INJECTION_VALVE_DRIVE = 5;
struct WashPump
{
    int32_t number;
    int32_t drive;
    uint32_t registerBlock;
};
constexpr WashPump WASH_PUMPS[] = {{1, 6, 0x40020A00}, {2, 7, 0x40020A80}};
constexpr const char* const EEPROM_TAGS[] = {"NEEDLE", "PRECPUMP", "INJVALV"};
constexpr int32_t EEPROM_TAG_TYPE = 1;
constexpr uint16_t EEPROM_TAG_CHANNELS[] = {8, 7, 10};
constexpr int32_t TAG_ACTIVATE = 0;

class Maker final : public SamplerMainMaker
{
public:
    AppProcess* create() override { return new PelkoSamplerMain; }
};

Maker maker;
const ServiceSlot<SamplerMainMaker>::Registrar makerRegistrar(maker);
}  // namespace

PelkoSamplerMain::PelkoSamplerMain()
    : OpSeqDeviceProcess(NAME, false, PRIORITY), pointSignals(std::make_unique<RawDataPointSignalPool>(POINT_SIGNALS))
{
    (void)OpSeqDeviceLocking::instance();
    makeSequencingDevices();
    addDevice(DeviceSampler::instance());
    addDevice(DeviceTransportLink::instance());
    addDevice(&registerDeviceSV());
    pumps = DeviceCalibratedPeristalticPumps::instance();
    addDevice(pumps);
    // The process of the heads' temperature sensors belongs to the core: it starts with this main and
    // ends with it, while the devices stay for a later main.
    BubbleSensor::configureTemperatureSensors();
    injectionValve = new InjectionValve(INJECTION_VALVE_DRIVE);
    addDevice(injectionValve);
    washPumps = PelkoDevicePeristaltic::instance();
    addDevice(washPumps);
    robotTransportSamplerStartup();
}

PelkoSamplerMain::~PelkoSamplerMain()
{
    (void)OSUtil::KillProcess(GetPid());
    BubbleSensor::destroyTemperatureSensors();
    robotTransportSamplerShutdown();
    SamplerObsFail::close();
    delete injectionValve;
    TraceSignalProbe::destroyInstance();
    destroySequencingDevices();
    // The singleton devices outlive the process: a later sampler main may host them again.
    for (OpSeqDeviceGeneric* device : getDevices())
        if (device != injectionValve)
            device->clearHostPid();
}

int32_t PelkoSamplerMain::incrementedCounter(int32_t counter, int32_t increment)
{
    return static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(increment));
}

int PelkoSamplerMain::route(SigBase* signal)
{
    // The wash pumps' motors name themselves the consumers of channel 7's signals, which would take the
    // signals past this process: it collects them itself, every client of the channel included, and adds
    // the test counter's point, by which the counter's source sees the end of a run.
    if (signalCast<AcquisitionChannelSignal>(signal) != nullptr)
        return dispatchSignal(signal);
    return OpSeqDeviceProcess::route(signal);
}

void PelkoSamplerMain::sigHandler(SigBase* signal)
{
    if (auto* channel = signalCast<AcquisitionChannelSignal>(signal))
        collectAcquisition(channel);
    else if (auto* points = signalCast<RawDataPointSignal>(signal))
        pointSignals->GiveBack(points);
    else if (auto* activation = signalCast<TagActivationCmdSig>(signal))
    {
        TRACE_STREAM(mainTrace, 1, "Tag '" << activation->getTagName() << "' activation: " << activation->getResult());
        activation->free();
    }
    else
        OpSeqDeviceProcess::sigHandler(signal);
}

void PelkoSamplerMain::sigHandler(TotabSignal* signal)
{
    switch (signal->getToken())
    {
    case TOKEN_TEST_COUNTER:
        if (signal->hasArg(0))
            testCounter = signal->getInt(0, 0);
        signal->setInt(testCounter, 0, 0);
        break;
    case TOKEN_TEST_COUNTER_INC:
        testCounter = incrementedCounter(testCounter, signal->getInt(0, 0));
        signal->setInt(testCounter, 1, 0);
        break;
    default:
        OpSeqDeviceProcess::sigHandler(signal);
        return;
    }
    signal->setReplyCode(0);
    signal->setAck(1);
    signal->ReturnToSender();
}

void PelkoSamplerMain::distributeEvent(EventSignal* signal)
{
    switch (signal->getEventId())
    {
    case SamplerRules::EVENT_RESET:
        TRACE_STREAM(mainTrace, 1, "PelkoRobot::eventSigHandler( IEV_PELKO_DISTRIBUTE_RESET_CMD_TRIGGER )");
        EventController::sendTriggerToGroup(EVENT_GROUPS, TRIGGER_RESET);
        break;
    case SamplerRules::EVENT_SAMPLER_STARTUP_DONE:
        TRACE_STREAM(mainTrace, 1, "PelkoSamplerMain::sigHandler( IEV_PELKO_SAMPLER_STARTUP_DONE )");
        break;
    case SamplerRules::EVENT_DISTRIBUTE_STARTUP_DONE:
        TRACE_STREAM(mainTrace, 1, "PelkoRobot::eventSigHandler( IEV_PELKO_DISTRIBUTE_SAMPLER_STARTUP_DONE )");
        EventController::sendTriggerToGroup(EVENT_GROUPS, TRIGGER_STARTUP_DONE);
        break;
    default:
        break;
    }
    OpSeqDeviceProcess::distributeEvent(signal);
}

void PelkoSamplerMain::collectAcquisition(AcquisitionChannelSignal* signal)
{
    // The signal goes back to its channel's pool when collected: its channel and stamp are taken first.
    const int32_t channel = signal->getChannelId();
    const std::shared_ptr<const RawDataTimeStamp> stamp = signal->sharedTimeStamp();
    acquisition->collectChannelSignal(signal);
    if (!stamp)
        return;
    // None when every signal is on its way: the pool counts and traces the lost sample.
    RawDataPointSignal* points = pointSignals->Take();
    if (points == nullptr)
        return;
    if (channel == TEST_COUNTER_CHANNEL)
        points->AddInt32Point(TEST_COUNTER_SOURCE, *stamp, testCounter);
    if (channel == InjectionValve::ACQUISITION_CHANNEL)
        injectionValve->addRawDataPoint(*points, *stamp);
    pumps->addRawDataPoints(*points, *stamp, channel);
    if (points->ItemCount() > 0)
        OSUtil::Send(points, rawDataManagerPid);
    else
        pointSignals->GiveBack(points);
}

void PelkoSamplerMain::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        initPhase1(*signal);
        break;
    case 2:
        initPhase2(*signal);
        break;
    case 3:
        initPhase3();
        break;
    case 5:
        initPhase5(*signal);
        break;
    case 6:
        acquisition->Start();
        EventController::sendTrigger(TRIGGER_PHASE_6);
        break;
    default:
        break;
    }
    OpSeqDeviceProcess::DefaultInitHandler(signal);
}

void PelkoSamplerMain::initPhase1(InitSignal& signal)
{
    rawDataManagerPid = signal.getPid("RawDataManagerProcess");
    rawDataTimerPid = signal.getPid("RawDataTimerProcess");
    acquisition = AcquisitionController::instance();
    acquisition->ConfigureRawData(rawDataManagerPid, rawDataTimerPid, ACQUISITION_TICK);
    for (const WashPump& pump : WASH_PUMPS)
        washPumps->addPump(pump.number, pump.drive, pump.registerBlock);
    OLStepperMotorOpSeqDev::registerHostProcess(GetPid());
    // The block's parameter handler takes registrations while it passes its own INIT phase 2, which comes
    // before this process's: they are sent now and wait in its queue.
    SamplerSyntax::registerParameters();
}

void PelkoSamplerMain::initPhase2(InitSignal& signal)
{
    SamplerRules::registerWith(signal);
    SamplerSyntax::registerCommands();
    RFTagHandler::Instance()->RegisterTag("VLVE", 0, 1, 60, 0, true, 96, 3);
    registerBedRanges();
    registerBedListings();
    registerBedSyntax();
    SamplerObsFail::open();
    pumps->defineAcquisition(*acquisition, GetPid());
    washPumps->attachAcquisition(*acquisition);
    injectionValve->defineAcquisition(*acquisition, GetPid());
}

void PelkoSamplerMain::initPhase3()
{
    acquisition->RegisterRawDataSignal(TEST_COUNTER_SOURCE, "TestCounter", "", TEST_COUNTER_INTERVAL, Rational(1, 1),
                                       true);
    injectionValve->registerRawData(*acquisition);
    pumps->registerRawData(*acquisition);
    for (size_t index = 0; index < std::size(EEPROM_TAGS); ++index)
        EETagHandler::Instance()->RegisterTag(EEPROM_TAGS[index], EEPROM_TAG_TYPE, EEPROM_TAG_CHANNELS[index], true);
}

void PelkoSamplerMain::initPhase5(InitSignal& signal)
{
    SamplerLists::write(signal.getPid("Parser"));
    const int32_t tagHandlerPid = signal.getPid("TagHandler");
    for (const char* tag : EEPROM_TAGS)
    {
        auto* activation = new TagActivationCmdSig(tag);
        activation->setJob(TAG_ACTIVATE);
        OSUtil::Send(activation, tagHandlerPid);
    }
    EventController::sendTriggerToGroup(EVENT_GROUPS, TRIGGER_PHASE_5);
}

void PelkoSamplerMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    // The robot's interrupt stops sampling the block's controller before it goes.
    if (signal->getPhase() == 1)
        robotTransportSamplerShutdown();
    if (signal->getPhase() == 5)
    {
        // The controller goes first: its tick samples the pumps' drives.
        AcquisitionController::destroyInstance();
        for (const WashPump& pump : WASH_PUMPS)
            washPumps->removePump(pump.number);
    }
    OpSeqDeviceProcess::DefaultDeInitHandler(signal);
}
