#include "CanSlaveSimulator.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CanSlaveSimulatorBase.h"
#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "FanSlaveSimulator.h"
#include "FlashProgramSlaveSimulator.h"
#include "InitSignal.h"
#include "NvramSlaveSimulator.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "TimeOverSignal.h"
#include "TraceForced.h"
#include "VeltoRouterDataSig.h"
#include "VeltoSlaveSimulator.h"
#include "VersionInfo.h"
#include "VersionRecordSlaveSimulator.h"

#include <utility>

namespace
{
struct SimulatorMap
{
    Mutex mutex;
    BlockMap<CanSlaveSimulator*> simulators GUARDED_BY(mutex);
};

SimulatorMap& simulatorMap()
{
    static SimulatorMap map;
    return map;
}

class CanSlaveSimulatorMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override
    {
        return new CanSlaveSimulator(setup.model, setup.serial);
    }
};

CanSlaveSimulatorMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("CanSlaveSimulator", maker);
}  // namespace

CanSlaveSimulator::CanSlaveSimulator(const std::string& typeText, const std::string& serialText, WaitFunction wait)
    : AppProcess("CanSlaveSimulator", PRIORITY, STACK_SIZE, 1), typeText(typeText), serialText(serialText),
      wait(wait ? std::move(wait) : WaitFunction([](uint32_t ms) { OSUtil::Delay(ms); }))
{
    SimulatorMap& map = simulatorMap();
    MutexLock lock(map.mutex);
    map.simulators.Insert(OSUtil::GetCurrentBlock(), this);
}

CanSlaveSimulator::~CanSlaveSimulator()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    deleteObjects();
    SimulatorMap& map = simulatorMap();
    MutexLock lock(map.mutex);
    for (int index = 0; index < BlockMap<CanSlaveSimulator*>::SLOT_COUNT; ++index)
    {
        if (map.simulators.SlotAt(index).value == this)
        {
            map.simulators.Remove(map.simulators.SlotAt(index).block);
            return;
        }
    }
}

bool CanSlaveSimulator::GetIdentity(int32_t block, Identity& identity)
{
    SimulatorMap& map = simulatorMap();
    MutexLock lock(map.mutex);
    if (!map.simulators.Contains(block))
        return false;
    const CanSlaveSimulator* simulator = map.simulators.Get(block);
    identity.typeText = simulator->typeText;
    identity.serialText = simulator->serialText;
    identity.pid = simulator->GetPid();
    identity.wait = simulator->wait;
    return true;
}

void CanSlaveSimulator::Register(CanSlaveSimulatorBase* object)
{
    std::unique_ptr<CanSlaveSimulatorBase> owned(object);
    SimulatorMap& map = simulatorMap();
    MutexLock lock(map.mutex);
    CanSlaveSimulator* simulator = map.simulators.Get(OSUtil::GetCurrentBlock());
    if (simulator != nullptr)
        simulator->add(owned.release());
}

void CanSlaveSimulator::add(CanSlaveSimulatorBase* object)
{
    MutexLock lock(listLock);
    registered.emplace_back(object);
}

std::vector<CanSlaveSimulatorBase*> CanSlaveSimulator::objects()
{
    MutexLock lock(listLock);
    std::vector<CanSlaveSimulatorBase*> list;
    for (const auto& object : registered)
        list.push_back(object.get());
    return list;
}

void CanSlaveSimulator::deleteObjects()
{
    std::vector<std::unique_ptr<CanSlaveSimulatorBase>> deleted;
    {
        MutexLock lock(listLock);
        deleted.swap(registered);
    }
}

void CanSlaveSimulator::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        const uint32_t uniqueNumber = VersionInfo::MakeUniqueId(typeText, serialText);
        const std::string name = "VeltoSlaveSimulator_" + std::to_string(uniqueNumber);
        int32_t slave = -1;
        const bool found = OSUtil::Hunt(name.c_str(), 0, &slave, nullptr);
        add(new NvramSlaveSimulator());
        add(new VersionRecordSlaveSimulator());
        add(new FlashProgramSlaveSimulator(wait));
        add(new FanSlaveSimulator());
        if (found)
            OSUtil::Send(new VeltoSlaveSimulatorSignal(), slave);
        else
            TRACE_FORCE_STREAM("CanSlaveSimulator: " << name << " not found, the slave gets no messages");
    }
    else if (signal->getPhase() == 2)
    {
        OSUtil::SetTimeBase(static_cast<int32_t>(TICK_MS));
        timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
    }
    AppProcess::DefaultInitHandler(signal);
}

void CanSlaveSimulator::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    else if (signal->getPhase() == 6)
    {
        deleteObjects();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

void CanSlaveSimulator::sigHandler(SigBase* signal)
{
    if (auto* transfer = signalCast<VeltoRouterDataSig>(signal))
    {
        SignalHandle<VeltoRouterDataSig> held(transfer);
        dispatch(transfer);
    }
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        tickObjects();
    }
    else
    {
        handleSystemSignal(signal);
    }
}

void CanSlaveSimulator::dispatch(VeltoRouterDataSig* transfer)
{
    const uint16_t length = transfer->GetLength();
    const uint8_t* bytes = transfer->GetBuffer();
    // Group, command and at most 253 data bytes.
    if (length < 2 || length > 255 || bytes == nullptr)
    {
        TRACE_FORCE_STREAM("CanSlaveSimulator: unexpected length " << length);
        return;
    }
    for (CanSlaveSimulatorBase* object : objects())
        object->handleMessage(bytes[0], bytes[1], bytes + 2, static_cast<uint8_t>(length - 2));
}

void CanSlaveSimulator::tickObjects()
{
    for (CanSlaveSimulatorBase* object : objects())
        object->tick();
}
