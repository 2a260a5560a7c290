#include "PelkoFracColMain.h"

#include "AcquisitionController.h"
#include "ConcurrTrnspAct_ClientConfig.h"
#include "ConcurrentTransportAction.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "EventSignal.h"
#include "OpSeqActionLocked.h"
#include "FracColMainMaker.h"
#include "FractionConfigFeedBack.h"
#include "FractionCollectionProcess.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PelkoRobot.h"
#include "RobotLockedAction.h"
#include "RBERegistrationSignal.h"
#include "Rational.h"
#include "RuleBaseEntry.h"
#include "ServiceSlot.h"
#include "StateChangeAction.h"

namespace
{
constexpr const char* NAME = "PelkoFracColMain";
// The block's event groups: a member of the groups of mask 4, a sender to those of mask 6.
constexpr uint32_t MEMBER_GROUPS = 4;
constexpr uint32_t SENDER_GROUPS = 6;
// The acquisition controller's base tick.
const Rational ACQUISITION_TICK(5, 1000);
constexpr int32_t INTERNAL_EVENT_TYPE = 120;

// The rules of the system's triggers that concern the fraction collector: (trigger, event to it).
constexpr std::pair<int32_t, int32_t> startUpRules[] = {{94, 136}, {4, 137}};

class Maker final : public FracColMainMaker
{
public:
    AppProcess* create() override { return new PelkoFracColMain; }
};

Maker maker;
const ServiceSlot<FracColMainMaker>::Registrar makerRegistrar(maker);
}  // namespace

PelkoFracColMain::PelkoFracColMain()
    : OpSeqDeviceProcess(NAME, false, PRIORITY), robot(new PelkoRobot), collection(new FractionCollectionProcess)
{
    robot->Start();
    collection->Start();
}

PelkoFracColMain::~PelkoFracColMain()
{
    (void)OSUtil::KillProcess(GetPid());
    delete collection;
    delete robot;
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
    {
        const int32_t block = OSUtil::GetCurrentBlock();
        EventController::registerGroupMember(block, MEMBER_GROUPS);
        EventController::registerGroupSender(block, SENDER_GROUPS);
        const int32_t controller = signal->getPid("EventController");
        for (const auto& [trigger, event] : startUpRules)
        {
            auto* rule = new RuleBaseEntry(trigger);
            rule->addAction(new SendInternalEvent(NAME, event, 0, INTERNAL_EVENT_TYPE));
            OSUtil::Send(new RBERegistrationSignal(rule), controller);
        }
        registerTransportClients(signal->getPid("Parser"));
        // The robot's bed configuration goes to the fraction collection.
        OSUtil::Send(new FractionConfigFeedBack(collection->GetPid()), robot->GetPid());
        break;
    }
    case 6:
        AcquisitionController::instance()->Start();
        EventController::sendTrigger(TRIGGER_STARTED);
        break;
    default:
        break;
    }
    OpSeqDeviceProcess::DefaultInitHandler(signal);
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

void PelkoFracColMain::distributeEvent(EventSignal* signal)
{
    if (signal->getEventId() == EVENT_STARTUP_FIRST || signal->getEventId() == EVENT_STARTUP_SECOND)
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

void PelkoFracColMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
        AcquisitionController::destroyInstance();
    OpSeqDeviceProcess::DefaultDeInitHandler(signal);
}
