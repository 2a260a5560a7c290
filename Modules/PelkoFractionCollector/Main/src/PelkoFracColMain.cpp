#include "PelkoFracColMain.h"

#include "AcquisitionController.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "FracColMainMaker.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PelkoRobot.h"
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

PelkoFracColMain::PelkoFracColMain() : OpSeqDeviceProcess(NAME, false, PRIORITY), robot(new PelkoRobot)
{
    robot->Start();
}

PelkoFracColMain::~PelkoFracColMain()
{
    (void)OSUtil::KillProcess(GetPid());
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

void PelkoFracColMain::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
        AcquisitionController::destroyInstance();
    OpSeqDeviceProcess::DefaultDeInitHandler(signal);
}
