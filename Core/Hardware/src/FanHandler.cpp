#include "FanHandler.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CanSlaveAppSig.h"
#include "CanSlaveFan.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "EventController.h"
#include "FanHandlerSignal.h"
#include "FanService.h"
#include "FixedPoint.h"
#include "FpgaFan.h"
#include "InitSignal.h"
#include "NVRAMHandler.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ServiceSlot.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"

#include <memory>

namespace
{
// The module's handler and those of the hosted slave cores.
struct Handlers
{
    Mutex lock;
    FanHandler* module GUARDED_BY(lock) = nullptr;
    BlockMap<FanHandler*> bySlaveBlock GUARDED_BY(lock);
};

Handlers& handlers()
{
    static Handlers instances;
    return instances;
}

enum class Kind
{
    Module,
    Slave,
    Other
};

Kind currentKind()
{
    switch (CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0)
    {
    case 2:
    case 4:
        return Kind::Module;
    case 6:
        return Kind::Slave;
    default:
        PANIC("unexpected block");
        return Kind::Other;
    }
}

// The core part "FanHandler": the handler of the core from its creation in INIT phase 1 until the
// core lets it go.
class HandlerPart final : public DynamicCoreGroup
{
public:
    HandlerPart() { FanHandler::create(); }
    ~HandlerPart() override { FanHandler::destroy(); }
};

class HandlerPartMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup&, InitSignal&) override
    {
        return std::make_unique<HandlerPart>();
    }
};

HandlerPartMaker partMaker;
const DynamicCoreParts::GroupRegistrar partRegistrar("FanHandler", partMaker);

// The static main's fan setting goes to the module's handler.
class FanSettingProvider final : public FanService
{
public:
    void sendFanSetting(int fan, int value) override { FanHandler::setDuty(fan, static_cast<uint8_t>(value)); }
};

FanSettingProvider fanSettingProvider;
const ServiceSlot<FanService>::Registrar fanSettingRegistrar(fanSettingProvider);

constexpr uint32_t TRIGGER_GROUP = 1;
constexpr int32_t NV_CLASS_POWER_FAIL = 2;
constexpr const char* NV_ITEM = "Fan";
constexpr int32_t CONNECT_WAIT_MS = 1000;
constexpr int32_t CONNECT_ATTEMPTS = 5;
constexpr int32_t REPLY_AMBIGUOUS = 501;
constexpr int32_t REPLY_UNKNOWN_FAN = 502;
constexpr uint32_t NUMBER = 0;
constexpr uint32_t VALUE = 1;
constexpr int32_t FAN_DECIMALS = 2;

// Whether the calling block is a module core (2 or 4); "unexpected block" for any other.
bool inModuleCore()
{
    const int32_t type = CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0;
    if (type == 2 || type == 4)
        return true;
    PANIC("unexpected block");
    return false;
}

// Whether the calling block is a slave core (6); "unexpected block" for any other.
bool inSlaveCore()
{
    const int32_t type = CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0;
    if (type == 6)
        return true;
    PANIC("unexpected block");
    return false;
}
}  // namespace

FanHandler::FanHandler(bool mainCore) : AppProcess("FanHandler", PRIORITY, STACK_SIZE, 1), mainCore(mainCore) {}

FanHandler::~FanHandler()
{
    MutexLock guard(fansLock);
    for (auto& [index, fan] : fans)
        delete fan;
    fans.clear();
}

void FanHandler::create()
{
    const Kind kind = currentKind();
    if (kind == Kind::Other)
        return;
    Handlers& all = handlers();
    FanHandler* handler = nullptr;
    {
        MutexLock guard(all.lock);
        if (kind == Kind::Module && all.module != nullptr)
        {
            PANIC("2nd instance");
            return;
        }
        handler = new FanHandler(kind == Kind::Module);
        if (kind == Kind::Module)
            all.module = handler;
        else
            all.bySlaveBlock.Insert(OSUtil::GetCurrentBlock(), handler);
    }
    handler->Start();
}

void FanHandler::destroy()
{
    const Kind kind = currentKind();
    if (kind == Kind::Other)
        return;
    Handlers& all = handlers();
    FanHandler* handler = nullptr;
    {
        MutexLock guard(all.lock);
        if (kind == Kind::Module)
        {
            handler = all.module;
            all.module = nullptr;
        }
        else if (all.bySlaveBlock.Contains(OSUtil::GetCurrentBlock()))
        {
            handler = all.bySlaveBlock.Get(OSUtil::GetCurrentBlock());
            all.bySlaveBlock.Remove(OSUtil::GetCurrentBlock());
        }
    }
    if (handler == nullptr)
    {
        PANIC("no instance");
        return;
    }
    // The thread ends before the object goes.
    (void)OSUtil::KillProcess(handler->GetPid(), OSUtil::WAIT_INFINITE);  // another process: never false
    delete handler;
}

FanHandler* FanHandler::instance()
{
    const Kind kind = currentKind();
    if (kind == Kind::Other)
        return nullptr;
    Handlers& all = handlers();
    MutexLock guard(all.lock);
    FanHandler* handler = nullptr;
    if (kind == Kind::Module)
        handler = all.module;
    else if (all.bySlaveBlock.Contains(OSUtil::GetCurrentBlock()))
        handler = all.bySlaveBlock.Get(OSUtil::GetCurrentBlock());
    if (handler == nullptr)
        PANIC("no instance");
    return handler;
}


void FanHandler::addFpgaFan(int32_t index, uint32_t pwmRegister, uint32_t tachoRegister, bool detection)
{
    if (inModuleCore())
        registerFan(index, new FpgaFan(static_cast<uint8_t>(index), pwmRegister, tachoRegister, detection));
}

void FanHandler::addCanSlaveFan(int32_t index, bool detection)
{
    if (inSlaveCore())
        registerFan(index, new CanSlaveFan(static_cast<uint8_t>(index), detection));
}

void FanHandler::registerFan(int32_t index, Fan* fan)
{
    sendToHandler(new FanHandlerSignal(index, fan));
}

void FanHandler::setDuty(int32_t index, uint8_t percent)
{
    sendToHandler(new FanHandlerSignal(index, percent, FanHandlerSignal::UNCHANGED));
}

void FanHandler::setErrorDetection(int32_t index, bool on)
{
    sendToHandler(new FanHandlerSignal(index, FanHandlerSignal::UNCHANGED, on ? 1 : 0));
}

void FanHandler::sendToHandler(FanHandlerSignal* signal)
{
    FanHandler* handler = instance();
    if (handler == nullptr)
    {
        signal->free();
        return;
    }
    OSUtil::Send(signal, handler->GetPid());
}

template <class Read>
bool FanHandler::readFan(int32_t index, Read read)
{
    FanHandler* handler = instance();
    if (handler == nullptr)
        return false;
    MutexLock guard(handler->fansLock);
    const auto found = handler->fans.find(index);
    if (found == handler->fans.end())
    {
        PANIC("unknown fan");
        return false;
    }
    read(*found->second);
    return true;
}

uint16_t FanHandler::getSpeed(int32_t index)
{
    uint16_t speed = 0;
    (void)readFan(index, [&](const Fan& fan) { speed = fan.getSpeed(); });
    return speed;
}

uint8_t FanHandler::getDuty(int32_t index)
{
    uint8_t duty = 0;
    (void)readFan(index, [&](const Fan& fan) { duty = fan.getDuty(); });
    return duty;
}

bool FanHandler::getErrorDetection(int32_t index)
{
    bool detection = false;
    (void)readFan(index, [&](const Fan& fan) { detection = fan.getErrorDetection(); });
    return detection;
}

bool FanHandler::isMonitoringEnabled() const
{
    MutexLock guard(fansLock);
    return monitoringEnabled;
}

void FanHandler::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
    {
        handleCommand(command);
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        expiry->free();
        poll();
    }
    else if (auto* changeSignal = signalCast<FanHandlerSignal>(signal))
    {
        SignalHandle<FanHandlerSignal> held(changeSignal);
        change(changeSignal);
    }
    else if (auto* reply = signalCast<CanSlaveAppDataSig>(signal))
    {
        takeSpeedReply(reply);
    }
    else
    {
        handleSystemSignal(signal);
    }
}

void FanHandler::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        if (!mainCore)
            proxyPid = signal->getPid("CanSlaveProxy");
        break;
    case 2:
    {
        if (!mainCore)
        {
            // The slave's connection notice waits in the queue until phase 5 asks for it.
            setSignalFilter(-1, {static_cast<int>(CanSlaveAppConSig::classId())});
            OSUtil::Send(new CanSlaveAppRegSig(GetPid(), CanSlaveFan::APP_GROUP), proxyPid);
        }
        const uint8_t initial = 1;
        if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore(-1))
            nvHandle = nvram->allocate(NV_ITEM, 1, &initial, NV_CLASS_POWER_FAIL);
        break;
    }
    case 3:
        if (mainCore)
            addFpgaFan(0, FAN0_PWM_REGISTER, FAN0_TACHO_REGISTER, true);
        break;
    case 5:
        if (!mainCore)
            waitForConnection();
        break;
    case 6:
    {
        uint8_t stored = 1;
        if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore(-1))
            (void)nvram->read(nvHandle, &stored, 1);
        bool enabled = stored != 0;
        {
            MutexLock guard(fansLock);
            monitoringEnabled = enabled;
        }
        sendTrigger(enabled ? TRIGGER_MONITORING_ON : TRIGGER_MONITORING_OFF);
        timer = OSUtil::SetTimer(POLL_MS, 0, -1, nullptr);
        break;
    }
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void FanHandler::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 3)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void FanHandler::waitForConnection()
{
    const int filter[] = {1, static_cast<int>(CanSlaveAppConSig::classId())};
    for (int32_t attempt = 0; attempt < CONNECT_ATTEMPTS && !connected; ++attempt)
    {
        if (SigBase* notice = OSUtil::Receive(filter, CONNECT_WAIT_MS))
        {
            notice->free();
            connected = true;
        }
    }
    setSignalFilter(0, {});
}

void FanHandler::poll()
{
    if (!mainCore && !connected)
        return;
    MutexLock guard(fansLock);
    for (auto& [index, fan] : fans)
        fan->poll();
}

void FanHandler::change(FanHandlerSignal* signal)
{
    MutexLock guard(fansLock);
    if (Fan* added = signal->takeFan())
    {
        Fan*& entry = fans[signal->getIndex()];
        delete entry;
        entry = added;
        return;
    }
    const auto found = fans.find(signal->getIndex());
    if (found == fans.end())
    {
        PANIC("unknown fan");
        return;
    }
    if (signal->getDetection() != FanHandlerSignal::UNCHANGED)
        found->second->setErrorDetection(signal->getDetection() == 1);
    if (signal->getDuty() != FanHandlerSignal::UNCHANGED)
        found->second->setDuty(static_cast<uint8_t>(signal->getDuty()));
}

void FanHandler::takeSpeedReply(CanSlaveAppDataSig* signal)
{
    const uint8_t length = signal->getDataLength();
    const std::unique_ptr<uint8_t[]> data(signal->takeData());
    signal->free();
    if (length == 0 || data == nullptr)
        return;
    MutexLock guard(fansLock);
    const auto found = fans.find(data[0]);
    if (auto* fan = found != fans.end() ? dynamic_cast<CanSlaveFan*>(found->second) : nullptr)
        fan->receiveSpeed(data.get(), length);
}

void FanHandler::handleCommand(TotabSignal* signal)
{
    if (!runCommand(signal))
        signal->setAck(0);
    signal->ReturnToSender();
}

bool FanHandler::runCommand(TotabSignal* signal)
{
    const bool numberGiven = signal->hasArg(NUMBER);
    const int32_t token = signal->getToken();
    if (token == TOKEN_DETECTION && !numberGiven && signal->hasArg(VALUE))
    {
        setMonitoring(signal->getInt(VALUE, 0) != 0);
        signal->setAck(1);
        return true;
    }
    if (token == TOKEN_DETECTION_QUERY && !numberGiven)
    {
        (void)signal->setInt(isMonitoringEnabled() ? 1 : 0, VALUE, 0);
        signal->setAck(1);
        return true;
    }
    if ((token == TOKEN_DUTY || token == TOKEN_DETECTION) && !signal->hasArg(VALUE))
        return false;
    MutexLock guard(fansLock);
    Fan* fan = fanForCommand(signal, numberGiven);
    if (fan == nullptr)
        return true;
    switch (token)
    {
    case TOKEN_SPEED_QUERY:
        (void)signal->setFixedPoint(FixedPoint(fan->getSpeed(), 0, FAN_DECIMALS), VALUE, 0);
        break;
    case TOKEN_DUTY:
        fan->setDuty(static_cast<uint8_t>(signal->getFixedPoint(VALUE, 0).getRawAt(0)));
        break;
    case TOKEN_DUTY_QUERY:
        (void)signal->setFixedPoint(FixedPoint(fan->getDuty(), 0, FAN_DECIMALS), VALUE, 0);
        break;
    case TOKEN_DETECTION:
        fan->setErrorDetection(signal->getInt(VALUE, 0) != 0);
        break;
    case TOKEN_DETECTION_QUERY:
        (void)signal->setInt(fan->getErrorDetection() ? 1 : 0, VALUE, 0);
        break;
    default:
        return false;
    }
    return true;
}

Fan* FanHandler::fanForCommand(TotabSignal* signal, bool numberGiven)
{
    signal->setAck(0);
    if (!numberGiven)
    {
        if (fans.size() != 1)
        {
            signal->setReplyCode(REPLY_AMBIGUOUS);
            return nullptr;
        }
        signal->setAck(1);
        return fans.begin()->second;
    }
    const auto found = fans.find(signal->getInt(NUMBER, 0));
    if (found == fans.end())
    {
        signal->setReplyCode(REPLY_UNKNOWN_FAN);
        return nullptr;
    }
    signal->setAck(1);
    return found->second;
}

void FanHandler::setMonitoring(bool enabled)
{
    {
        MutexLock guard(fansLock);
        if (monitoringEnabled == enabled)
            return;
        monitoringEnabled = enabled;
    }
    sendTrigger(enabled ? TRIGGER_MONITORING_ON : TRIGGER_MONITORING_OFF);
    const uint8_t stored = enabled ? 1 : 0;
    if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore(-1))
        (void)nvram->write(nvHandle, &stored, 1);
}

void FanHandler::sendTrigger(int32_t trigger)
{
    if (mainCore)
        EventController::sendTriggerToGroup(TRIGGER_GROUP, trigger);
    else
        EventController::sendTrigger(trigger);
}
